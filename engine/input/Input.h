// Mouse and touch as pointers, in field pixels (the 800 x 480 field, origin
// bottom-left; a press beside the field on a wider screen is outside 0..800): the
// mouse is one pointer and every finger another. Events are queued as they arrive
// and handed to the UI, in canvas pixels, at the start of the frame (frame step 1),
// so every frame sees the same order, and a press and release that both came
// between two frames are still a press and a release. Both conversions are
// ScreenLayout's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Math.h"
#include "engine/input/Pointer.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"

namespace hw {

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
    // The world's Input and a frame system of it for as long as it lives.
    explicit Input(World& world);
    // First in its phase: the pointer events queued for the tick are dispatched before the
    // UI reads what they pressed.
    static constexpr int kOrder = 0;
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    World& GetWorld() const { return world_; }

    // --- What the platform reports (see SdlInput.h), already in field pixels.
    // A finger comes with the platform's own id and is given a pointer of its own
    // while it is down. While a cover covers, a press goes to it and nothing
    // reaches the queue. Each press also tells what the player presses with.
    void MouseDown(Vec2 ref);
    void MouseMove(Vec2 ref);
    void MouseUp(Vec2 ref);
    void FingerDown(int64_t finger, Vec2 ref);
    void FingerMove(int64_t finger, Vec2 ref);
    void FingerUp(int64_t finger, Vec2 ref);
    // The window lost the focus: a release outside it never arrives, so every
    // press held ends here.
    void FocusLost();

    // Injection, for tests and the autoplayer: the same queue as real events, and
    // the same cover; the pointer kind stays as it is.
    void PointerDown(Vec2 ref, PointerId id = kMousePointer);
    void PointerMove(Vec2 ref, PointerId id = kMousePointer);
    void PointerUp(Vec2 ref, PointerId id = kMousePointer);

    // Whether any pointer is down, and whether this one is.
    bool Pressed() const { return held_ > 0 && !blocked_; }
    bool Pressed(PointerId id) const {
        return id < kMaxPointers && pointers_[id].pressed && !blocked_;
    }
    // The latest position of any pointer, and of this one (while pressed: where it
    // is now; after its release: where it was let go).
    Vec2 Position() const { return position_; }
    Vec2 Position(PointerId id) const { return id < kMaxPointers ? pointers_[id].pos : Vec2{}; }
    // Some pointer went down, or up, in this frame's input step.
    bool PressedThisFrame() const { return pressedThisFrame_; }
    bool ReleasedThisFrame() const { return releasedThisFrame_; }
    // The pointer whose press, move or release the UI is being handed right now:
    // inside a button's or a pointer area's operation, the one that caused it.
    PointerId HandlingPointer() const { return handling_; }

    // What the player presses with: the platform's last press, else what the host
    // said its device has.
    PointerKind Kind() const { return kind_; }
    void SetKind(PointerKind kind) { kind_ = kind; }

    // A full-screen ad covers the game: the scene gets no input. Presses held
    // when the block starts end at the next frame as a cancel (pointer areas see
    // their release, buttons no click).
    void SetBlocked(bool blocked);
    bool Blocked() const { return blocked_; }
    void SetCover(PointerCover* cover) { cover_ = cover; }
    PointerCover* Cover() const { return cover_; }

    // What the scene is given, as it is given, for whoever watches it (a replay
    // recorder): every event put in the queue (kind 0 down, 1 move, 2 up, with its
    // pointer) and every press a cover took.
    hw::Event<Input, int, PointerId, Vec2> OnQueued;
    hw::Event<Input, Vec2> OnCoverPressed;
    // A replay puts an event back in the queue as the recording saw it queued.
    void QueueRecorded(int kind, PointerId id, Vec2 ref);

    // The input phase: queued events go to the UI, in the order they came.
    void Run(World& world) override;

  private:
    enum class EventKind : uint8_t { Down, Move, Up };
    struct Event {
        EventKind kind;
        PointerId id;
        Vec2 pos;
    };
    struct Pointer {
        bool pressed = false;
        Vec2 pos{};
    };
    // A finger the platform holds down, and the pointer it was given.
    struct Finger {
        bool down = false;
        int64_t platformId = 0;
        Vec2 pos{};
    };
    void Queue(EventKind kind, PointerId id, Vec2 pos);
    void PressCover(Vec2 ref);
    void CancelAll();
    // The slot of `finger` while it is held on the scene; -1 for a finger the scene does
    // not hold, and for every finger while an ad covers the game (the ad takes them).
    int FingerSlot(int64_t finger) const;

    World& world_;
    ServiceSlot<Input> service_{world_, this};
    std::vector<Event> queue_;
    std::vector<Event> dispatching_;
    // As the frames see them.
    std::array<Pointer, kMaxPointers> pointers_{};
    int held_ = 0;
    Vec2 position_{};
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    PointerId handling_ = kMousePointer;
    bool blocked_ = false;
    PointerCover* cover_ = nullptr;
    PointerKind kind_ = PointerKind::Mouse;
    // As the platform's events say, so far: the mouse button, and which finger has
    // which pointer (slot i is pointer i; slot 0, the mouse's, is never a finger's).
    bool mouseDown_ = false;
    Vec2 mousePos_{};
    std::array<Finger, kMaxPointers> fingers_{};
    // A new finger takes the next free pointer after the last one given, so that a
    // pointer just let go is not at once another finger's.
    int lastFinger_ = 0;
};

}  // namespace hw
