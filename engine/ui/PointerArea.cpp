/*
 * Pairs one pointer's press with its release: held_ and holder_ carry the press from PointerDown
 * to PointerUp, and each end calls its own bound operation.
 */
#include "engine/ui/PointerArea.h"

#include "engine/data/Fields.h"

namespace hw {

void PointerArea::Describe(Fields& f) {
    f("target", targetPath_);
    // Both bindings keep a pointer to targetPath_, which must be read before them.
    press_.Describe(f, &targetPath_, "onPress", nullptr, false);
    release_.Describe(f, &targetPath_, "onRelease", nullptr, false);
}

void PointerArea::SetOperations(Entity* target, std::string onPress, std::string onRelease) {
    press_.Set(target, std::move(onPress));
    release_.Set(target, std::move(onRelease));
}

void PointerArea::PointerDown(PointerId id, Vec2) {
    if (held_) return;
    held_ = true;
    holder_ = id;
    if (!press_.Empty()) press_.Call(GetEntity());
}

void PointerArea::PointerUp(PointerId id, Vec2) {
    // A cancel arriving after the up stops here, so one press releases once.
    if (!held_ || id != holder_) return;
    held_ = false;
    if (!release_.Empty()) release_.Call(GetEntity());
}

// A press taken away (input blocked) ends like a release, so nothing keeps firing.
void PointerArea::PointerCancel(PointerId id) {
    PointerUp(id, {});
}

}  // namespace hw
