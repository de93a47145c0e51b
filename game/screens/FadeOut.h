// Shows a label for a while after its entity is switched on, then fades it out
// and switches the entity off again (the stage notice).
#pragma once

#include "game/core/Common.h"

namespace hw {
class Label;
}

namespace game {

class FadeOut : public Behaviour {
  public:
    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFrame() override;

  private:
    hw::Label* label = nullptr;
    float holdTime = 1.5f;
    float fadeTime = 0.5f;
    float shownAt_ = 0;
    Color color_{};
    bool haveColor_ = false;
};

}  // namespace game
