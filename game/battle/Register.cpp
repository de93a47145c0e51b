#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/battle/GameController.h"

namespace game {
void RegisterBattleBehaviours() { hw::Registry::Global().AddBehaviour<GameController>("GameController"); }
}  // namespace game
