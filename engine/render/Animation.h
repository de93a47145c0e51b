// The older way to animate: one clip, played by a call (the wall breaking).
//   { "type": "Animation", "target": "Wall", "playOnEnable": false, "clip": { ... } }
#pragma once

#include <string>

#include "engine/render/AnimationClip.h"
#include "engine/scene/Behaviour.h"

namespace hw {

class SpriteRenderer;

class Animation : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Animation";

    // Plays the clip from its first frame, once unless the clip loops.
    void Play();
    void Stop() { player_.Stop(); }
    // True from Play until the last frame has been shown for its time.
    bool IsPlaying() const { return player_.Playing(); }
    const AnimationClip& Clip() const { return clip_; }
    SpriteRenderer* Target() const { return target_; }
    int CurrentFrame() const { return player_.Frame(); }

    void Describe(Fields& f) override;
    void OnEnable() override;
    // Switching the entity off stops the clip where it is.
    void OnDisable() override;
    void OnFrame() override { Step(); }

  private:
    void Step();

    SpriteRenderer* target_ = nullptr;
    AnimationClip clip_;
    std::string clipPath_;
    bool clipGiven_ = false;
    bool playOnEnable_ = false;
    ClipPlayer player_;
    unsigned restarts_ = 0;
};

}  // namespace hw
