#include <algorithm>
#include <concepts>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyBehaviours.h"
#include "game/enemies/EnemyBody.h"
#include "game/enemies/EnemyBoom.h"
#include "game/enemies/EnemyMelee.h"
#include "game/enemies/EnemyShip.h"
#include "game/enemies/MiniEnemy.h"

namespace game {

namespace {
struct KindBehaviourNames {
    std::vector<std::string> each;
    std::string joined;
};
KindBehaviourNames& KindBehaviours() {
    static KindBehaviourNames names;
    return names;
}

// A behaviour that a kind of the level table may be made of.
template <std::derived_from<EnemyMovement> T>
void AddEnemyKind(const char* name) {
    hw::Registry::Global().AddBehaviour<T>(name);
    KindBehaviourNames& names = KindBehaviours();
    // Registering twice (a second world's set-up) names it once.
    if (std::find(names.each.begin(), names.each.end(), name) != names.each.end()) return;
    names.each.emplace_back(name);
    if (!names.joined.empty()) names.joined += " or ";
    names.joined += name;
}
}  // namespace

const char* EnemyKindBehaviours() {
    return KindBehaviours().joined.c_str();
}

void RegisterEnemyBehaviours() {
    AddEnemyKind<Enemy>("Enemy");
    hw::Registry::Global().AddBehaviour<EnemyBody>("EnemyBody");
    AddEnemyKind<EnemyBoom>("EnemyBoom");
    AddEnemyKind<EnemyMelee>("EnemyMelee");
    AddEnemyKind<EnemyShip>("EnemyShip");
    hw::Registry::Global().AddBehaviour<MiniEnemy>("MiniEnemy");
}
}  // namespace game
