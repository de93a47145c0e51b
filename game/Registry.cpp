#include "game/Registry.h"

namespace game {

void RegisterGameBehaviours() {
    RegisterCoreBehaviours();
    RegisterBattleBehaviours();
    RegisterCombatBehaviours();
    RegisterEnemyBehaviours();
    RegisterScreenBehaviours();
    RegisterAdsBehaviours();
}

}  // namespace game
