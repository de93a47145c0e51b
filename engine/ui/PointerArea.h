// A region that reports press and release: the play field calls "onPress" when
// a pointer goes down inside it and "onRelease" when that pointer goes up,
// wherever it is by then. One pointer holds it at a time: a second finger put on
// it meanwhile is ignored, and lifting that finger ends nothing.
#pragma once

#include <string>

#include "engine/ui/OpBinding.h"
#include "engine/ui/UiElement.h"

namespace hw {

class PointerArea : public UiElement {
  public:
    static constexpr const char* kTypeName = "PointerArea";

    void Describe(Fields& f) override;

    // From code: target nullptr is the area's own entity; an empty name calls nothing.
    void SetOperations(Entity* target, std::string onPress, std::string onRelease);
    const OpBinding& PressBinding() const { return press_; }
    const OpBinding& ReleaseBinding() const { return release_; }
    bool Held() const { return held_; }
    // The pointer that holds it, or held it last.
    PointerId Holder() const { return holder_; }

    bool CatchesPointer() const override { return true; }
    bool KeepsPressWhenDisabled() const override { return true; }
    void PointerDown(PointerId id, Vec2 p) override;
    void PointerUp(PointerId id, Vec2 p) override;
    void PointerCancel(PointerId id) override;

  private:
    std::string targetPath_ = ".";
    OpBinding press_;
    OpBinding release_;
    bool held_ = false;
    PointerId holder_ = kMousePointer;
};

}  // namespace hw
