#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/core/SoundManager.h"

namespace game {
void RegisterCoreBehaviours() { hw::Registry::Global().AddBehaviour<SoundManager>("SoundManager"); }
}  // namespace game
