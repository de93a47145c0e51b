#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/combat/Bullet.h"
#include "game/combat/Disappear.h"

namespace game {
void RegisterCombatBehaviours() {
    hw::Registry::Global().AddBehaviour<Bullet>("Bullet");
    hw::Registry::Global().AddBehaviour<Disappear>("Disappear");
}
}  // namespace game
