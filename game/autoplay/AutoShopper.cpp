#include "game/autoplay/AutoShopper.h"

#include "game/screens/Menu.h"

namespace game {

bool AutoShopper::BuyOne(Menu& menu) {
    const float coins = menu.Coins();
    int best = -1;
    int bestPrice = 0;
    // Ties go to the earlier line: the gunner first, as a player would look at it.
    for (int line = 0; line < menu.LineCount(); ++line) {
        if (!menu.LineOpen(line) || !menu.LineBorder(line)) continue;
        const int price = menu.NextPrice(line);
        if (price < 0 || static_cast<float>(price) > coins) continue;
        if (best < 0 || price < bestPrice) {
            best = line;
            bestPrice = price;
        }
    }
    if (best < 0) return false;
    const int before = menu.LineLevel(best);
    menu.UpgradeHighlight(menu.LineBorder(best));
    menu.Buy();
    return menu.LineLevel(best) > before;
}

}  // namespace game
