#include "engine/input/Input.h"

#include "engine/render/ScreenLayout.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace hw {

Input::Input(World& world) : FrameSystem(world, FramePhase::Input, kOrder), world_(world) {
    queue_.reserve(64);
    dispatching_.reserve(64);
}

Input::~Input() = default;

void Input::Queue(EventKind kind, PointerId id, Vec2 pos) {
    if (blocked_ || id >= kMaxPointers) return;
    queue_.push_back({kind, id, pos});
    OnQueued.Raise(static_cast<int>(kind), id, pos);
}

void Input::QueueRecorded(int kind, PointerId id, Vec2 ref) {
    if (kind < 0 || kind > static_cast<int>(EventKind::Up)) return;
    Queue(static_cast<EventKind>(kind), id, ref);
}

void Input::PressCover(Vec2 ref) {
    cover_->CoverPress(ScreenLayout::Of(world_).FieldToCanvas(ref));
    OnCoverPressed.Raise(ref);
}

void Input::PointerDown(Vec2 ref, PointerId id) {
    if (cover_ && cover_->Covering()) {
        PressCover(ref);
        return;
    }
    Queue(EventKind::Down, id, ref);
}
void Input::PointerMove(Vec2 ref, PointerId id) {
    Queue(EventKind::Move, id, ref);
}
void Input::PointerUp(Vec2 ref, PointerId id) {
    Queue(EventKind::Up, id, ref);
}

// ---------------------------------------------------------------- the platform's events

void Input::MouseDown(Vec2 ref) {
    kind_ = PointerKind::Mouse;
    if (cover_ && cover_->Covering()) {
        PressCover(ref);
        return;
    }
    if (blocked_ || mouseDown_) return;
    mouseDown_ = true;
    mousePos_ = ref;
    Queue(EventKind::Down, kMousePointer, ref);
}

void Input::MouseMove(Vec2 ref) {
    if (cover_ && cover_->Covering()) return;
    mousePos_ = ref;
    Queue(EventKind::Move, kMousePointer, ref);
}

void Input::MouseUp(Vec2 ref) {
    if (!mouseDown_ || (cover_ && cover_->Covering())) return;
    mouseDown_ = false;
    mousePos_ = ref;
    Queue(EventKind::Up, kMousePointer, ref);
}

int Input::FingerSlot(int64_t finger) const {
    if (cover_ && cover_->Covering()) return -1;
    for (int i = 1; i < kMaxPointers; ++i)
        if (fingers_[i].down && fingers_[i].platformId == finger) return i;
    return -1;
}

void Input::FingerDown(int64_t finger, Vec2 ref) {
    kind_ = PointerKind::Touch;
    if (cover_ && cover_->Covering()) {
        PressCover(ref);
        return;
    }
    if (blocked_ || FingerSlot(finger) >= 0) return;
    for (int step = 1; step < kMaxPointers; ++step) {
        const int i = 1 + (lastFinger_ + step - 1) % (kMaxPointers - 1);
        if (fingers_[i].down) continue;
        fingers_[i] = {true, finger, ref};
        lastFinger_ = i;
        Queue(EventKind::Down, static_cast<PointerId>(i), ref);
        return;
    }
}

void Input::FingerMove(int64_t finger, Vec2 ref) {
    const int i = FingerSlot(finger);
    if (i < 0) return;
    fingers_[i].pos = ref;
    Queue(EventKind::Move, static_cast<PointerId>(i), ref);
}

void Input::FingerUp(int64_t finger, Vec2 ref) {
    const int i = FingerSlot(finger);
    if (i < 0) return;
    fingers_[i].down = false;
    Queue(EventKind::Up, static_cast<PointerId>(i), ref);
}

void Input::FocusLost() {
    if (mouseDown_) MouseUp(mousePos_);
    for (int i = 1; i < kMaxPointers; ++i)
        if (fingers_[i].down) FingerUp(fingers_[i].platformId, fingers_[i].pos);
}

void Input::SetBlocked(bool blocked) {
    blocked_ = blocked;
    if (!blocked) return;
    // What was queued before the ad came up never reaches the scene, and the presses
    // the platform still holds end with the block.
    queue_.clear();
    mouseDown_ = false;
    for (Finger& f : fingers_) f.down = false;
}

// ---------------------------------------------------------------- the input phase

void Input::CancelAll() {
    UiSystem* ui = world_.Get<UiSystem>();
    for (Pointer& p : pointers_)
        if (p.pressed) {
            p.pressed = false;
            releasedThisFrame_ = true;
        }
    held_ = 0;
    if (ui) ui->PointerCancel();
}

void Input::Run(World& world) {
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    if (blocked_) {
        if (held_ > 0) CancelAll();
        queue_.clear();
        return;
    }
    UiSystem* ui = world.Get<UiSystem>();
    // Operations called from here may queue more input or block it: those
    // land in the other buffer, for the next frame.
    dispatching_.swap(queue_);
    for (std::size_t i = 0; i < dispatching_.size() && !blocked_; ++i) {
        const Event ev = dispatching_[i];
        Pointer& p = pointers_[ev.id];
        handling_ = ev.id;
        switch (ev.kind) {
            case EventKind::Down:
                if (p.pressed) break;
                p.pressed = true;
                ++held_;
                pressedThisFrame_ = true;
                p.pos = position_ = ev.pos;
                if (ui) ui->PointerDown(ev.id, ScreenLayout::Of(world).FieldToCanvas(ev.pos));
                break;
            case EventKind::Move:
                p.pos = position_ = ev.pos;
                if (p.pressed && ui)
                    ui->PointerMove(ev.id, ScreenLayout::Of(world).FieldToCanvas(ev.pos));
                break;
            case EventKind::Up:
                if (!p.pressed) break;
                p.pressed = false;
                --held_;
                releasedThisFrame_ = true;
                p.pos = position_ = ev.pos;
                if (ui) ui->PointerUp(ev.id, ScreenLayout::Of(world).FieldToCanvas(ev.pos));
                break;
        }
        ui = world.Get<UiSystem>();
    }
    handling_ = kMousePointer;
    dispatching_.clear();
}

}  // namespace hw
