// Lets an entity switch itself off from its own animation: pooled effects call
// TurnOff on their last frame and so go back to their pool.
#pragma once

#include "game/core/Common.h"

namespace game {

class Disappear : public Behaviour {
  public:
    void DescribeOps(Ops& o) override;
    void TurnOff();
};

}  // namespace game
