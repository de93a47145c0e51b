#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/combat/Bullet.h"
#include "game/combat/Disappear.h"
#include "game/combat/Grenada.h"
#include "game/combat/Helper.h"
#include "game/combat/Player.h"
#include "game/combat/SingleCoin.h"

namespace game {
void RegisterCombatBehaviours() {
    hw::Registry::Global().AddBehaviour<Bullet>("Bullet");
    hw::Registry::Global().AddBehaviour<Disappear>("Disappear");
    hw::Registry::Global().AddBehaviour<Helper>("Helper");
    hw::Registry::Global().AddBehaviour<Player>("Player");
    hw::Registry::Global().AddBehaviour<Grenada>("Grenada");
    hw::Registry::Global().AddBehaviour<SingleCoin>("SingleCoin");
}
}  // namespace game
