#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "game/Registry.h"
#include "game/core/Upgrades.h"
#include "game/screens/DropIn.h"
#include "game/screens/FadeOut.h"
#include "game/screens/Menu.h"
#include "game/screens/PointerHint.h"
#include "game/screens/ShopRow.h"
#include "game/screens/UIManager.h"

namespace game {
void RegisterScreenBehaviours() {
    hw::Registry::Global().AddBehaviour<UIManager>("UIManager");
    hw::Registry::Global().AddBehaviour<Menu>("Menu");
    hw::Registry::Global().AddBehaviour<FadeOut>("FadeOut");
    hw::Registry::Global().AddBehaviour<DropIn>("DropIn");
    hw::Registry::Global().AddBehaviour<PointerHint>("PointerHint");
    hw::Registry::Global().AddBehaviour<ShopRow>("ShopRow");
    // The shop board's rows, one for each line of the upgrade table, named as its shopRow.
    hw::Registry::Global().AddNameList("upgradeLines", [](hw::World& world) {
        std::vector<std::string> rows;
        for (const UpgradeLine& line : UpgradeTable::Of(world).lines) rows.push_back(line.shopRow);
        return rows;
    });
}
}  // namespace game
