#include "engine/ui/Button.h"

#include "engine/data/Fields.h"
#include "engine/scene/Entity.h"

namespace hw {

void Button::Describe(Fields& f) {
    f("target", targetPath_);
    binding_.Describe(f, &targetPath_, "op", "arg", true);
    f("interactable", interactable_);
}

void Button::OnDisable() {
    Restore();
    UiElement::OnDisable();
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) Restore();
}

void Button::PointerDown(PointerId id, Vec2) {
    if (!interactable_ || pressed_) return;
    pointer_ = id;
    Transform& t = GetEntity().GetTransform();
    restScale_ = t.LocalScale();
    t.SetLocalScale({restScale_.x * kPressedScale, restScale_.y * kPressedScale, restScale_.z});
    pressed_ = true;
}

void Button::PointerUp(PointerId id, Vec2 p) {
    if (!pressed_ || id != pointer_) return;
    // Back to full size first: the release counts inside the rect the player saw.
    Restore();
    if (interactable_ && GetEntity().ActiveInHierarchy() && RectContains(ScreenRect(), p))
        binding_.Call(GetEntity());
}

void Button::Restore() {
    if (!pressed_) return;
    pressed_ = false;
    GetEntity().GetTransform().SetLocalScale(restScale_);
}

}  // namespace hw
