#include "engine/scene/Registry.h"
#include "game/Registry.h"

namespace game {
void RegisterEnemyBehaviours() {}
}  // namespace game
