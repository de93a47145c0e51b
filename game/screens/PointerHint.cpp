#include "game/screens/PointerHint.h"

#include "engine/input/Input.h"
#include "engine/ui/Label.h"

namespace game {

namespace {
hw::PointerKind KindOf(const hw::World& world) {
    const auto* input = world.Get<hw::Input>();
    return input ? input->Kind() : hw::PointerKind::Mouse;
}
}  // namespace

void PointerHint::Describe(Fields& f) {
    f("label", label, Required());
    f("mouse", mouseText, Required());
}

void PointerHint::OnActivated() {
    Show(KindOf(GetWorld()));
}

void PointerHint::OnFrame() {
    if (const hw::PointerKind kind = KindOf(GetWorld()); kind != shown_) Show(kind);
}

void PointerHint::Show(hw::PointerKind kind) {
    if (!label) return;
    // The text of the file is the touch screen's, the one the game is made for.
    if (!haveTouchText_) {
        touchText_ = label->Text();
        haveTouchText_ = true;
    }
    label->SetText(kind == hw::PointerKind::Touch ? touchText_ : mouseText);
    shown_ = kind;
}

}  // namespace game
