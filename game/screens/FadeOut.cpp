#include "game/screens/FadeOut.h"

#include "engine/ui/Label.h"

namespace game {

void FadeOut::Describe(Fields& f) {
    f("label", label, Required());
    f("holdTime", holdTime, Range(0, 60));
    f("fadeTime", fadeTime, Above(0, 60));
}

void FadeOut::OnActivated() {
    shownAt_ = Now();
    if (!label) return;
    // The colour of the file is the one every showing starts from.
    if (!haveColor_) {
        color_ = label->GetColor();
        haveColor_ = true;
    }
    label->SetColor(color_);
}

void FadeOut::OnFrame() {
    const float t = (Now() - shownAt_ - holdTime) / fadeTime;
    if (t <= 0) return;
    if (t >= 1) {
        GetEntity().SetActive(false);
        return;
    }
    if (label) label->SetColor({color_.r, color_.g, color_.b, color_.a * (1 - t)});
}

}  // namespace game
