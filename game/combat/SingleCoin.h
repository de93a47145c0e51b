// A dropped coin: jumps out of the dead enemy, vanishes after a while unless the
// player's finger touches it, and then flies to the collection point to be counted.
#pragma once

#include <cstddef>
#include <vector>

#include "game/core/Common.h"
#include "game/core/EventManager.h"

namespace hw {
class Rigidbody2D;
}

namespace game {

class SingleCoin : public Behaviour {
  public:
    static constexpr float kLifetime = 5.0f;

    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFrame() override;
    void OnDeactivated() override;

    // Starts (or restarts, from where the coin is now) the flight to the collection point.
    void PrepareToMove();

    bool IsMoving() const { return isMoving; }
    float TimeToMove() const { return timeToMove; }
    // Makes the frames of `count` coins' vanishing routines and gives them back to
    // the routines' free list, where coins switched on later find them.
    void ReadyRoutines(std::size_t count);

  private:
    Routine Disappear();

    hw::Rigidbody2D* rigid2D = nullptr;
    float timeToMove = 0.5f;
    float timeStartMove = 0;
    Vec3 startPos{};
    bool isMoving = false;
};

}  // namespace game
