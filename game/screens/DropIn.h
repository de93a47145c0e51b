// Slides a UI element down into its place each time it is switched on (the
// medal notices dropping in from the top).
#pragma once

#include "game/core/Common.h"

namespace hw {
class UiRect;
}

namespace game {

class DropIn : public Behaviour {
  public:
    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFrame() override;

  private:
    hw::UiRect* rect = nullptr;
    float distance = 90;
    float time = 0.3f;
    Vec2 rest_{};
    bool haveRest_ = false;
    float shownAt_ = 0;
};

}  // namespace game
