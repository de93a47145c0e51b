#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/enemies/EnemyBehaviours.h"
#include "game/enemies/EnemyBody.h"
#include "game/enemies/EnemyKind.h"
#include "game/enemies/MiniEnemy.h"

namespace game {

// Written by the build: calls each kind behaviour's own registration, in name order.
void RegisterEnemyKinds();

namespace {
struct KindBehaviourNames {
    std::vector<std::string> each;
    std::string joined;
};
KindBehaviourNames& KindBehaviours() {
    static KindBehaviourNames names;
    return names;
}
}  // namespace

void NameEnemyKindBehaviour(const char* name) {
    KindBehaviourNames& names = KindBehaviours();
    // Registering twice (a second world's set-up) names it once.
    if (std::find(names.each.begin(), names.each.end(), name) != names.each.end()) return;
    names.each.emplace_back(name);
    if (!names.joined.empty()) names.joined += " or ";
    names.joined += name;
}

const char* EnemyKindBehaviours() {
    return KindBehaviours().joined.c_str();
}

void RegisterEnemyBehaviours() {
    RegisterEnemyKinds();
    hw::Registry::Global().AddBehaviour<EnemyBody>("EnemyBody");
    hw::Registry::Global().AddBehaviour<MiniEnemy>("MiniEnemy");
}
}  // namespace game
