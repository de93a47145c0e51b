// An engine subsystem that takes part in the frame: input, physics, visibility,
// rendering, the ad network. The world calls them in the frame order.
#pragma once

namespace hw {

class World;

class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    // Step 1: input and queued events, before physics.
    virtual void BeginFrame(World&) {}
    // Step 2: one fixed physics step of `dt` seconds of game time (run zero or more times).
    virtual void FixedStep(World&, float /*dt*/) {}
    // Step 6: after routines, e.g. visibility.
    virtual void EndFrame(World&) {}
    // Step 7: draw (skipped headless).
    virtual void Render(World&) {}
    // The scene's entities are about to be removed.
    virtual void OnSceneUnloading(World&) {}
};

}  // namespace hw
