// One row of the shop board, cloned by the menu from one template for each line of
// the upgrade table: its caption, its price, its picture (a lockable line's shows
// locked until the line opens), its six level marks and the highlight frame that
// picking the row shows.
#pragma once

#include <vector>

#include "game/core/Common.h"

namespace hw {
class Image;
class Label;
}  // namespace hw

namespace game {

class ShopRow : public Behaviour {
  public:
    static constexpr int kMarks = 6;

    void Describe(Fields& f) override;
    void DescribeOps(Ops& o) override;
    // The row's button: selects its line on the world's menu.
    void Pick();

    hw::Label* price = nullptr;
    hw::Image* picture = nullptr;
    hw::Label* caption = nullptr;
    std::vector<Entity*> marks;
    Entity* border = nullptr;
};

}  // namespace game
