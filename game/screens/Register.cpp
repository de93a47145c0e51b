#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/screens/UIManager.h"

namespace game {
void RegisterScreenBehaviours() { hw::Registry::Global().AddBehaviour<UIManager>("UIManager"); }
}  // namespace game
