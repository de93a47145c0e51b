#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/screens/DropIn.h"
#include "game/screens/FadeOut.h"
#include "game/screens/Menu.h"
#include "game/screens/PointerHint.h"
#include "game/screens/UIManager.h"

namespace game {
void RegisterScreenBehaviours() {
    hw::Registry::Global().AddBehaviour<UIManager>("UIManager");
    hw::Registry::Global().AddBehaviour<Menu>("Menu");
    hw::Registry::Global().AddBehaviour<FadeOut>("FadeOut");
    hw::Registry::Global().AddBehaviour<DropIn>("DropIn");
    hw::Registry::Global().AddBehaviour<PointerHint>("PointerHint");
}
}  // namespace game
