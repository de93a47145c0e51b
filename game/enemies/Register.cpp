#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyBody.h"

namespace game {
void RegisterEnemyBehaviours() {
    hw::Registry::Global().AddBehaviour<Enemy>("Enemy");
    hw::Registry::Global().AddBehaviour<EnemyBody>("EnemyBody");
}
}  // namespace game
