#include "engine/scene/Registry.h"
#include "game/Registry.h"

namespace game {
void RegisterCombatBehaviours() {}
}  // namespace game
