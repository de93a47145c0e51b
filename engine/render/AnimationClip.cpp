#include "engine/render/AnimationClip.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Entity.h"

namespace hw {

void AnimationEvent::Describe(Fields& f) {
    f("frame", frame, Range(0, 100000));
    f("op", op, Required());
}

std::string AnimationEvent::Bind(Entity& e) {
    targets.clear();
    for (Behaviour* b : e.Behaviours()) {
        const int index = b->FindOperation(op);
        if (index >= 0) targets.push_back({b, index});
    }
    if (!targets.empty()) return {};
    return "no behaviour of entity '" + e.Name() + "' has an operation \"" + op + "\"";
}

void FieldTraits<AnimationEvent>::Load(const Json& j, AnimationEvent& v, const FieldCtx& fc) {
    if (!j.is_object()) return fc.Error("expected an object, got " + Describe(j));
    Fields f(fc.ctx, j, fc.self, fc.path);
    v.Describe(f);
    f.Finish();
    if (v.op.empty() || !fc.self) return;
    // The behaviours are added after the components; they all exist once the
    // file's references are resolved.
    AnimationEvent* slot = &v;
    fc.ctx.DeferRef(".", fc.self, fc.path + "/op", [slot](Entity* e) { return slot->Bind(*e); });
}

void AnimationClip::Describe(Fields& f) {
    f("name", name);
    f("frames", frames, FieldOpts{.required = true, .nonEmpty = true});
    f("fps", fps, Above(0, 1000));
    f("loop", loop);
    f("events", events);
    for (const AnimationEvent& e : events)
        if (e.frame >= static_cast<int>(frames.size()))
            f.Error("events", "an event at frame " + std::to_string(e.frame) +
                                  " is beyond the clip's " + std::to_string(frames.size()) +
                                  " frames (the first is frame 0)");
}

void FieldTraits<ClipListField>::Load(const Json& j, ClipListField& v, const FieldCtx& fc) {
    v.path = fc.path;
    FieldTraits<std::vector<AnimationClip>>::Load(j, v.clips, fc);
}

void FieldTraits<ClipField>::Load(const Json& j, ClipField& v, const FieldCtx& fc) {
    v.path = fc.path;
    v.given = true;
    FieldTraits<AnimationClip>::Load(j, v.clip, fc);
}

void FieldTraits<TargetField>::Load(const Json& j, TargetField& v, const FieldCtx& fc) {
    v.given = true;
    FieldTraits<SpriteRenderer*>::Load(j, v.target, fc);
}

void BindAnimationTarget(Fields& f, const std::string& fieldPath, SpriteRenderer*& target,
                         const char* kind) {
    bool given = false;
    TargetField field{target, given};
    f("target", field);
    // A named target is checked by its own reference.
    Entity* self = f.Self();
    if (given || !self || fieldPath.empty()) return;
    std::string path = fieldPath.substr(0, fieldPath.rfind('/')) + "/target";
    SpriteRenderer** slot = &target;
    std::string what = kind;
    f.Context().DeferRef(".", self, path, [slot, what](Entity* e) -> std::string {
        if (*slot) return {};
        *slot = e->GetComponent<SpriteRenderer>();
        if (*slot) return {};
        return "entity '" + e->Name() + "' has no SpriteRenderer for its " + what +
               " to drive (add one or give a \"target\")";
    });
}

void ClipPlayer::Start(const AnimationClip* clip, SpriteRenderer* target) {
    clip_ = clip && !clip->frames.empty() ? clip : nullptr;
    target_ = target;
    frame_ = 0;
    time_ = 0;
    finished_ = false;
    eventsDue_ = true;
    Show();
}

void ClipPlayer::Show() {
    if (!clip_ || !target_) return;
    if (frame_ < 0 || static_cast<std::size_t>(frame_) >= clip_->frames.size()) return;
    if (Sprite* s = clip_->frames[static_cast<std::size_t>(frame_)]) target_->SetSprite(s);
}

bool ClipPlayer::FireEvents(const unsigned& alive) {
    eventsDue_ = false;
    const unsigned start = alive;
    const AnimationClip* clip = clip_;
    for (const AnimationEvent& e : clip->events) {
        if (e.frame != frame_) continue;
        for (const AnimationEvent::Target& t : e.targets) {
            if (t.behaviour->IsActive()) t.behaviour->CallOperation(t.index);
            if (alive != start || clip_ != clip) return false;
        }
    }
    return true;
}

void ClipPlayer::Step(float dt, const unsigned& alive) {
    if (!clip_ || finished_) return;
    if (eventsDue_ && !FireEvents(alive)) return;
    const float duration = 1.0f / clip_->fps;
    const int n = static_cast<int>(clip_->frames.size());
    time_ += dt;
    // A long frame shows each frame it passes (and runs its events), but no more
    // than two rounds of a looping clip.
    for (int guard = 0; time_ >= duration && guard < 2 * n + 1; ++guard) {
        time_ -= duration;
        int next = frame_ + 1;
        if (next >= n) {
            if (!clip_->loop) {
                finished_ = true;
                time_ = 0;
                return;
            }
            next = 0;
        }
        frame_ = next;
        Show();
        if (!FireEvents(alive)) return;
    }
    if (time_ >= duration) time_ = 0;
}

}  // namespace hw
