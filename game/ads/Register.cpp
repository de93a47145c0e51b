#include "engine/scene/Registry.h"
#include "game/Registry.h"

namespace game {
void RegisterAdsBehaviours() {}
}  // namespace game
