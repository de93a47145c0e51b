#include "engine/render/Animation.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

namespace hw {

void Animation::Describe(Fields& f) {
    ClipField clip{clip_, clipPath_, clipGiven_};
    f("clip", clip, Required());
    f("playOnEnable", playOnEnable_);
    BindAnimationTarget(f, clipPath_, target_, "Animation");
}

void Animation::OnEnable() {
    ++restarts_;
    if (playOnEnable_) Play();
}

void Animation::OnDisable() {
    ++restarts_;
    player_.Stop();
}

void Animation::Play() {
    ++restarts_;
    player_.Start(&clip_, target_);
}

void Animation::Step() {
    player_.Step(GetWorld().Clock().DeltaTime(), restarts_);
}

}  // namespace hw
