// The frame, in the one order every host runs it. A frame walks the phases below in the
// order they are listed (the ones between its start and its end once per game tick), and
// the list is written here only: World.cpp pairs every phase
// with what the world itself does in it, and a compile-time check holds that it names each
// phase once, in this order. An engine subsystem (input, ads, physics, visibility, drawing)
// names the phase it runs in and, where two systems share a phase and their order matters,
// its place in it, so nothing depends on the order in which the systems were made. A system takes
// part in the frame from when it is made until it is destroyed. The world owns the systems it is
// given (World::Own) and destroys them in reverse phase order after its scene is unloaded.
#pragma once

#include <cstdint>

namespace hw {

class World;

enum class FramePhase : uint8_t {
    // Once a frame, before its first tick: what must see the frame begin (a replay puts
    // back what the platform delivered before it; a recording notes the frame's time).
    FrameStart,
    // The ad network's answers, pumped on the main thread. While a full-screen ad
    // covers the game its clock stands still this frame and the scene gets no input.
    Ads,
    // Whatever plays through the pointer instead of a person (the autoplay player)
    // queues its presses; it sees what the ads phase decided.
    Players,
    // The world's own: game time moves on by the frame time (or not, see Ads).
    Clock,
    // Queued pointer events go to UI controls and pointer areas.
    Input,
    // The sound device follows game time (holds every sound while the game is paused).
    Sound,
    // Fixed steps of World::kFixedStep accumulated from the game time; contacts are
    // delivered after each step.
    Physics,
    // The world's own: first-frame steps, then every active behaviour's OnFrame,
    // then routines and delayed calls that are due.
    FirstFrame,
    Frame,
    Routines,
    // Sprites that left the camera's view tell their behaviours.
    Visibility,
    // Drawing, only in the tick that is drawn (see World::Play) and never while the
    // world is headless.
    Render,
    // The world's own: entities destroyed during the tick are removed.
    Removals,
    // The world's own: a scene asked for with World::LoadScene replaces the current one;
    // the frame's remaining ticks are not run.
    SceneSwitch,
    // Once a frame, after its last tick (or the one that switched the scene): what must see
    // the frame done (the save watch, a replay's recording and its check).
    FrameEnd,
    // Not a phase: how many there are.
    Count,
};

class FrameSystem {
  public:
    // Takes part in the world's frame, in `phase`, from now until it is destroyed. Among the
    // systems of one phase those of lower `order` run first; systems of one order are those
    // whose order does not matter.
    FrameSystem(World& world, FramePhase phase, int order = 0);
    virtual ~FrameSystem();
    FrameSystem(const FrameSystem&) = delete;
    FrameSystem& operator=(const FrameSystem&) = delete;
    FramePhase Phase() const { return phase_; }
    int Order() const { return order_; }

    // Once per frame, in the system's phase. A physics system is stepped through
    // FixedStep instead, zero or more times a frame.
    virtual void Run(World&) {}
    virtual void FixedStep(World&, float /*dt*/) {}
    // The scene's entities are about to be removed.
    virtual void OnSceneUnloading(World&) {}

  private:
    World& frameWorld_;
    FramePhase phase_;
    int order_;
};

// For what works in more than one phase (before and after the ticks, say): a member that
// calls one of its owner's functions in its phase, from when it is made until it is destroyed.
template <class Owner, void (Owner::*Hook)(World&)>
class PhaseHook final : public FrameSystem {
  public:
    PhaseHook(World& world, FramePhase phase, Owner& owner, int order = 0)
        : FrameSystem(world, phase, order), owner_(owner) {}
    void Run(World& world) override { (owner_.*Hook)(world); }

  private:
    Owner& owner_;
};

}  // namespace hw
