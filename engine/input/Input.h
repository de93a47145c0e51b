// Mouse and touch as one pointer, in field pixels (the 800 x 480 field, origin
// bottom-left; a press beside the field on a wider screen is outside 0..800).
// Events are queued as they arrive and handed to the UI, in canvas pixels, at
// the start of the frame (frame step 1), so every frame sees the same order.
// Both conversions are ScreenLayout's.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/FrameSystem.h"

namespace hw {

class Renderer;
class World;

// Something that takes every press while it covers the whole scene (a full-screen
// ad); presses reach it as they arrive, in canvas pixels.
class PointerCover {
  public:
    virtual ~PointerCover() = default;
    virtual bool Covering() const = 0;
    virtual void CoverPress(Vec2 referencePixels) = 0;
};

class Input : public FrameSystem {
  public:
    // Registers itself: world.Set<Input>(this) and a frame system of the world.
    explicit Input(World& world);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Mouse buttons, mouse motion, touch fingers. SDL's mouse events made from
    // touches, and touch events made from the mouse, are ignored, so one press
    // never counts twice; a second finger is ignored while the first is down.
    // r maps window coordinates to the field (nullptr: the world's screen
    // layout does, the 800 x 480 screen when it has none).
    // While a cover covers, a press (mouse button or first finger) goes to it and
    // nothing reaches the queue.
    void HandleSdlEvent(const SDL_Event& e, const Renderer* r);

    // Injection, for tests and the autoplayer: the same queue as real events, and
    // the same cover.
    void PointerDown(Vec2 ref);
    void PointerMove(Vec2 ref);
    void PointerUp(Vec2 ref);

    bool Pressed() const { return pressed_ && !blocked_; }
    // The latest pointer position (while pressed: where the finger is now).
    Vec2 Position() const { return position_; }
    bool PressedThisFrame() const { return pressedThisFrame_; }
    bool ReleasedThisFrame() const { return releasedThisFrame_; }

    // A full-screen ad covers the game: the scene gets no input. A press held
    // when the block starts ends at the next frame as a cancel (pointer areas
    // see their release, buttons no click).
    void SetBlocked(bool blocked);
    bool Blocked() const { return blocked_; }
    void SetCover(PointerCover* cover) { cover_ = cover; }
    PointerCover* Cover() const { return cover_; }

    // Sees what the scene is given, as it is given (a replay recorder): every event
    // put in the queue (kind 0 down, 1 move, 2 up) and every press a cover took.
    class Tap {
      public:
        virtual ~Tap() = default;
        virtual void Queued(int kind, Vec2 ref) = 0;
        virtual void CoverPressed(Vec2 ref) = 0;
    };
    void SetTap(Tap* tap) { tap_ = tap; }
    // A replay puts an event back in the queue as the recording saw it queued.
    void QueueRecorded(int kind, Vec2 ref);

    // The input phase: queued events go to the UI, in the order they came.
    void Run(World& world) override;

  private:
    enum class Kind : uint8_t { Down, Move, Up };
    struct Event {
        Kind kind;
        Vec2 pos;
    };
    void Queue(Kind kind, Vec2 pos);
    void PressCover(Vec2 ref);
    Vec2 MapWindow(Vec2 windowPx, const Renderer* r) const;
    Vec2 MapTouch(float nx, float ny, const Renderer* r) const;

    World& world_;
    Tap* tap_ = nullptr;
    std::vector<Event> queue_;
    std::vector<Event> dispatching_;
    bool pressed_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    bool blocked_ = false;
    PointerCover* cover_ = nullptr;
    Vec2 position_{};
    // Which device holds the pointer among the SDL events seen so far.
    enum class Holder : uint8_t { None, Mouse, Finger } holder_ = Holder::None;
    SDL_FingerID finger_ = 0;
};

}  // namespace hw
