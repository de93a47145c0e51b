#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/ads/ads.h"

namespace game {
void RegisterAdsBehaviours() {
    hw::Registry::Global().AddBehaviour<ads>("ads");
}
}  // namespace game
