// Marks the root of a UI tree. Canvases draw in ascending "order" (the HUD
// under the boards, the boards under the notices); children lay out in the
// whole reference screen.
#pragma once

#include "engine/scene/Component.h"

namespace hw {

class Canvas : public Component {
  public:
    static constexpr const char* kTypeName = "Canvas";

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    int Order() const { return order_; }
    void SetOrder(int order);

  private:
    int order_ = 0;
};

}  // namespace hw
