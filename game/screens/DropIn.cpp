#include "game/screens/DropIn.h"

#include "engine/ui/UiRect.h"

namespace game {

void DropIn::Describe(Fields& f) {
    f("rect", rect, Required());
    f("distance", distance, Range(-2000, 2000));
    f("time", time, Above(0, 10));
}

void DropIn::OnActivated() {
    shownAt_ = Now();
    if (!rect) return;
    // Where the file puts it is where it comes to rest, every time.
    if (!haveRest_) {
        rest_ = rect->Position();
        haveRest_ = true;
    }
    rect->SetPosition({rest_.x, rest_.y + distance});
}

void DropIn::OnFrame() {
    if (!rect) return;
    const float t = Clamp01((Now() - shownAt_) / time);
    // Eases out: quick at first, settling into place.
    const float k = 1 - (1 - t) * (1 - t);
    rect->SetPosition({rest_.x, rest_.y + distance * (1 - k)});
}

}  // namespace game
