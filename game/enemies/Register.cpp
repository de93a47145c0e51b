#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyBody.h"
#include "game/enemies/EnemyBoom.h"
#include "game/enemies/EnemyMelee.h"
#include "game/enemies/EnemyShip.h"
#include "game/enemies/MiniEnemy.h"

namespace game {
void RegisterEnemyBehaviours() {
    hw::Registry::Global().AddBehaviour<Enemy>("Enemy");
    hw::Registry::Global().AddBehaviour<EnemyBody>("EnemyBody");
    hw::Registry::Global().AddBehaviour<EnemyBoom>("EnemyBoom");
    hw::Registry::Global().AddBehaviour<EnemyMelee>("EnemyMelee");
    hw::Registry::Global().AddBehaviour<EnemyShip>("EnemyShip");
    hw::Registry::Global().AddBehaviour<MiniEnemy>("MiniEnemy");
}
}  // namespace game
