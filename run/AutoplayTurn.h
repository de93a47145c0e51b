// The autoplay player as a frame system, for every host that lets the computer play.
#pragma once

#include "engine/input/Input.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"
#include "game/autoplay/AutoPlayer.h"

namespace app {

// The autoplay player takes its turn after the ad network's answers and before the
// frame's input, pressing as a person would; a blocked input means an ad covers.
class AutoplayTurn : public hw::FrameSystem {
  public:
    AutoplayTurn(hw::World& world, game::AutoPlayer& player)
        : FrameSystem(world, hw::FramePhase::Players), player_(player) {}
    void Run(hw::World& world) override { player_.Update(world.Get<hw::Input>()->Blocked()); }

  private:
    game::AutoPlayer& player_;
};

}  // namespace app
