#include "engine/input/Input.h"

#include "engine/render/Renderer.h"
#include "engine/render/ScreenLayout.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace hw {

Input::Input(World& world) : FrameSystem(FramePhase::Input), world_(world) {
    queue_.reserve(64);
    dispatching_.reserve(64);
    world_.Set<Input>(this);
    world_.AddSystem(this);
}

Input::~Input() {
    world_.RemoveSystem(this);
    if (world_.Get<Input>() == this) world_.Set<Input>(nullptr);
}

void Input::Queue(Kind kind, Vec2 pos) {
    if (blocked_) return;
    queue_.push_back({kind, pos});
    if (tap_) tap_->Queued(static_cast<int>(kind), pos);
}

void Input::QueueRecorded(int kind, Vec2 ref) {
    if (kind < 0 || kind > static_cast<int>(Kind::Up)) return;
    Queue(static_cast<Kind>(kind), ref);
}

void Input::PressCover(Vec2 ref) {
    cover_->CoverPress(ScreenLayout::Of(world_).FieldToCanvas(ref));
    if (tap_) tap_->CoverPressed(ref);
}

void Input::PointerDown(Vec2 ref) {
    if (cover_ && cover_->Covering()) {
        PressCover(ref);
        return;
    }
    Queue(Kind::Down, ref);
}
void Input::PointerMove(Vec2 ref) {
    Queue(Kind::Move, ref);
}
void Input::PointerUp(Vec2 ref) {
    Queue(Kind::Up, ref);
}

void Input::SetBlocked(bool blocked) {
    blocked_ = blocked;
    if (!blocked) return;
    // What was queued before the ad came up never reaches the scene.
    queue_.clear();
    holder_ = Holder::None;
}

Vec2 Input::MapWindow(Vec2 windowPx, const Renderer* r) const {
    if (r) return r->WindowToReference(windowPx);
    return ScreenLayout::Of(world_).WindowToField(windowPx);
}

Vec2 Input::MapTouch(float nx, float ny, const Renderer* r) const {
    // Fingers come normalised to the window: back to window units first.
    const ScreenLayout& l = r ? r->Layout() : ScreenLayout::Of(world_);
    const float w = static_cast<float>(l.outW) / l.density;
    const float h = static_cast<float>(l.outH) / l.density;
    return MapWindow({nx * w, ny * h}, r);
}

void Input::HandleSdlEvent(const SDL_Event& e, const Renderer* r) {
    if (cover_ && cover_->Covering()) {
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.which != SDL_TOUCH_MOUSEID)
            PressCover(
                MapWindow({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, r));
        else if (e.type == SDL_FINGERDOWN && e.tfinger.touchId != SDL_MOUSE_TOUCHID)
            PressCover(MapTouch(e.tfinger.x, e.tfinger.y, r));
        return;
    }
    if (blocked_) return;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            Vec2 p = MapWindow({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, r);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (holder_ != Holder::None) return;
                holder_ = Holder::Mouse;
                Queue(Kind::Down, p);
            } else if (holder_ == Holder::Mouse) {
                holder_ = Holder::None;
                Queue(Kind::Up, p);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || holder_ == Holder::Finger) return;
            Queue(Kind::Move,
                  MapWindow({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, r));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            Vec2 p = MapTouch(e.tfinger.x, e.tfinger.y, r);
            if (e.type == SDL_FINGERDOWN) {
                if (holder_ != Holder::None) return;
                holder_ = Holder::Finger;
                finger_ = e.tfinger.fingerId;
                Queue(Kind::Down, p);
            } else if (holder_ == Holder::Finger && e.tfinger.fingerId == finger_) {
                if (e.type == SDL_FINGERUP) holder_ = Holder::None;
                Queue(e.type == SDL_FINGERUP ? Kind::Up : Kind::Move, p);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            // A button released outside a window that lost focus never arrives.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && holder_ != Holder::None) {
                holder_ = Holder::None;
                Queue(Kind::Up, position_);
            }
            return;
        default:
            return;
    }
}

void Input::Run(World& world) {
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    UiSystem* ui = world.Get<UiSystem>();
    if (blocked_) {
        if (pressed_) {
            pressed_ = false;
            releasedThisFrame_ = true;
            if (ui) ui->PointerCancel();
        }
        queue_.clear();
        return;
    }
    // Operations called from here may queue more input or block it: those
    // land in the other buffer, for the next frame.
    dispatching_.swap(queue_);
    for (std::size_t i = 0; i < dispatching_.size() && !blocked_; ++i) {
        const Event ev = dispatching_[i];
        switch (ev.kind) {
            case Kind::Down:
                if (pressed_) break;
                pressed_ = true;
                pressedThisFrame_ = true;
                position_ = ev.pos;
                if (ui) ui->PointerDown(ScreenLayout::Of(world).FieldToCanvas(ev.pos));
                break;
            case Kind::Move:
                position_ = ev.pos;
                break;
            case Kind::Up:
                if (!pressed_) break;
                pressed_ = false;
                releasedThisFrame_ = true;
                position_ = ev.pos;
                if (ui) ui->PointerUp(ScreenLayout::Of(world).FieldToCanvas(ev.pos));
                break;
        }
        ui = world.Get<UiSystem>();
    }
    dispatching_.clear();
}

}  // namespace hw
