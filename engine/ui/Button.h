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
    void PointerDown(Vec2 p) override;
    void PointerUp(Vec2 p) override;
    void PointerCancel() override { Restore(); }

  private:
    void Restore();

    std::string targetPath_ = ".";
    OpBinding binding_;
    bool interactable_ = true;
    bool pressed_ = false;
    Vec3 restScale_{1, 1, 1};
};

}  // namespace hw
