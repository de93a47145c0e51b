// A clip of sprite frames as scene files write it, and the playhead that steps
// through one on game time, shared by the Animator and the legacy Animation.
//   { "name": "Explode", "frames": ["sprites/fx_1.svg", ...], "fps": 12, "loop": false,
//     "events": [{ "frame": 5, "op": "TurnOff" }] }
#pragma once

#include <string>
#include <vector>

#include "engine/data/Fields.h"

namespace hw {

class Behaviour;
class Entity;
class Sprite;
class SpriteRenderer;

// Calls an operation of the entity's behaviours when its frame is shown. Which
// behaviours have it is settled while the entity is built: a missing one is a load error.
struct AnimationEvent {
    int frame = 0;
    std::string op;
    struct Target {
        Behaviour* behaviour;
        int index;
    };
    std::vector<Target> targets;
    void Describe(Fields& f);
    // Finds the behaviours of `e` that have the operation; an error text if none has.
    std::string Bind(Entity& e);
};

struct AnimationClip {
    std::string name;
    std::vector<Sprite*> frames;
    float fps = 12;
    bool loop = false;  // a clip that does not loop holds its last frame
    std::vector<AnimationEvent> events;
    void Describe(Fields& f);
    float Length() const { return fps > 0 ? static_cast<float>(frames.size()) / fps : 0; }
};

// Where a clip is and what it has shown. Step() advances on game time, sets the
// target's sprite at every new frame and calls the events of each frame reached;
// it stops early when an event switches the owner off or restarts it.
class ClipPlayer {
  public:
    void Start(const AnimationClip* clip, SpriteRenderer* target);
    void Stop() { clip_ = nullptr; }
    // `alive` is the owner's restart counter: an event that restarts or switches
    // off the owner bumps it, and the step ends there.
    void Step(float dt, const unsigned& alive);
    const AnimationClip* Clip() const { return clip_; }
    int Frame() const { return frame_; }
    bool Finished() const { return finished_; }
    bool Playing() const { return clip_ && !finished_; }

  private:
    // False when an event ended the step.
    bool FireEvents(const unsigned& alive);
    void Show();

    const AnimationClip* clip_ = nullptr;
    SpriteRenderer* target_ = nullptr;
    int frame_ = 0;
    float time_ = 0;
    bool finished_ = false;
    bool eventsDue_ = false;  // the current frame's events have not run yet
};

// Fields that also note where in the file they are, so that checks made once
// the entity is built can name the place.
struct ClipListField {
    std::vector<AnimationClip>& clips;
    std::string& path;
};
struct ClipField {
    AnimationClip& clip;
    std::string& path;
    bool& given;
};
// The "target" renderer, noting that the file named one.
struct TargetField {
    SpriteRenderer*& target;
    bool& given;
};
template <>
struct FieldTraits<TargetField> {
    static void Load(const Json& j, TargetField& v, const FieldCtx& fc);
};
template <>
struct FieldTraits<ClipListField> {
    static void Load(const Json& j, ClipListField& v, const FieldCtx& fc);
};
template <>
struct FieldTraits<ClipField> {
    static void Load(const Json& j, ClipField& v, const FieldCtx& fc);
};
template <>
struct FieldTraits<AnimationEvent> {
    static void Load(const Json& j, AnimationEvent& v, const FieldCtx& fc);
};

// The renderer an animation drives: the "target" field, else the one on its own
// entity. Reads "target"; `fieldPath` is the path of another of the owner's fields
// (its clips), read before, for naming the place of a missing renderer, which is
// checked once the entity is built.
void BindAnimationTarget(Fields& f, const std::string& fieldPath, SpriteRenderer*& target,
                         const char* kind);

}  // namespace hw
