// A button: a click (pressed and released inside its rect while it and its
// parents are active) calls an operation of a behaviour of its target, by
// name, with the argument set in the scene. Shrinks a little while pressed.
#pragma once

#include <string>

#include "engine/ui/OpBinding.h"
#include "engine/ui/UiElement.h"

namespace hw {

class Button : public UiElement {
  public:
    static constexpr const char* kTypeName = "Button";
    static constexpr float kPressedScale = 0.94f;

    void Describe(Fields& f) override;
    void OnDisable() override;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // From code: target nullptr is the button's own entity.
    void SetOperation(Entity* target, std::string op, OpArg arg = {}) {
        binding_.Set(target, std::move(op), arg);
    }
    const OpBinding& Binding() const { return binding_; }
    bool IsPressed() const { return pressed_; }
    // What a click does, for code that presses the button by other means.
    bool Click() { return binding_.Call(GetEntity()); }

    bool CatchesPointer() const override { return true; }
    // The first pointer to press it owns the press: another finger on it meanwhile
    // neither clicks it nor lets it go.
    void PointerDown(PointerId id, Vec2 p) override;
    void PointerUp(PointerId id, Vec2 p) override;
    void PointerCancel(PointerId id) override {
        if (id == pointer_) Restore();
    }

  private:
    void Restore();

    std::string targetPath_ = ".";
    OpBinding binding_;
    bool interactable_ = true;
    bool pressed_ = false;
    PointerId pointer_ = kMousePointer;
    Vec3 restScale_{1, 1, 1};
};

}  // namespace hw
