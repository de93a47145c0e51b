// A label that tells the player how to play in the words of what they press with:
// its own text speaks of touch, the "mouse" text of clicking. It shows the one for
// the kind of the last press (before any, what the host says its device has), and
// follows a change while it is shown.
#pragma once

#include <string>

#include "engine/input/Pointer.h"
#include "game/core/Common.h"

namespace hw {
class Label;
}

namespace game {

class PointerHint : public Behaviour {
  public:
    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFrame() override;

  private:
    void Show(hw::PointerKind kind);

    hw::Label* label = nullptr;
    std::string mouseText;
    std::string touchText_;
    bool haveTouchText_ = false;
    hw::PointerKind shown_ = hw::PointerKind::Touch;
};

}  // namespace game
