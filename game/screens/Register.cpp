#include "engine/scene/Registry.h"
#include "game/Registry.h"

namespace game {
void RegisterScreenBehaviours() {}
}  // namespace game
