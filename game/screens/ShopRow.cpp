/*
 * Binds a shop row's parts and passes a press on to the world's menu, handing over the row's
 * border, by which the menu tells which line was picked.
 */
#include "game/screens/ShopRow.h"

#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include "game/screens/Menu.h"

namespace game {

void ShopRow::Describe(Fields& f) {
    f("price", price, Required());
    f("picture", picture, Required());
    f("caption", caption, Required());
    f("marks", marks, Required());
    // An empty list gets no count error; five marks would.
    if (!marks.empty() && marks.size() != kMarks)
        f.Error("marks", "expected " + std::to_string(kMarks) + " level marks, got " + std::to_string(marks.size()));
    f("border", border, Required());
}

void ShopRow::DescribeOps(Ops& o) {
    o("Pick", &ShopRow::Pick);
}

void ShopRow::Pick() {
    if (Menu* menu = GetWorld().Get<Menu>()) menu->UpgradeHighlight(border);
}

}  // namespace game
