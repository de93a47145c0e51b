// The autoplay player as a frame system, for every host that lets the computer play.
#pragma once

#include "engine/input/Input.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/replay/ReplaySession.h"

namespace run {

// The autoplay player takes its turn after the ad network's answers and before the
// frame's input, pressing as a person would; a blocked input means an ad covers. In a
// replay it only watches, and it goes before the replay's presses so that in each tick it
// decides on what the recording's own player saw before those presses go back in.
class AutoplayTurn : public hw::FrameSystem {
  public:
    AutoplayTurn(hw::World& world, game::AutoPlayer& player)
        : FrameSystem(world, hw::FramePhase::Players, kOrder), player_(player) {}
    static constexpr int kOrder = game::ReplayPlayer::kOrder - 1;
    void Run(hw::World& world) override { player_.Update(world.Get<hw::Input>()->Blocked()); }

  private:
    game::AutoPlayer& player_;
};

}  // namespace run
