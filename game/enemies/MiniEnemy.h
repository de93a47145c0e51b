// The paratrooper a carrier ship drops: it falls straight down (or up) from the
// ship's gate to a landing height, runs to its stopping point and fires at the
// wall like the shooting enemy. Every activation adds one enemy to the level's
// total, so the level cannot be won while a dropped mini enemy lives.
#pragma once

#include <cstdint>
#include <vector>

#include "game/combat/Shootable.h"
#include "game/core/Common.h"
#include "game/core/EventManager.h"
#include "game/enemies/PointMove.h"

namespace hw {
class Animator;
class Sprite;
class SpriteRenderer;
}  // namespace hw

namespace game {

class SoundManager;

class MiniEnemy : public Shootable, public PointMove {
  public:
    MiniEnemy();
    void Describe(Fields& f) override;
    // Every activation: a new landing height, the fall starts at once, and the
    // level's enemy total goes up by one.
    void OnActivated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDeactivated() override;

    bool IsFalling() const { return isFalling; }
    bool CanShoot() const { return canShoot; }

  protected:
    float timeToFall = 1;
    std::string BulletPoolName() const override { return GetEntity().Name() + " bullet pool"; }

  private:
    // `speed` is the length of the current leg in seconds.
    void MoveToDestination(float speed);
    void ShootHuman();
    // The battle is lost: freeze in the air or on the run, fire no more.
    void Stop();
    void ShowParachute(bool shown);

    std::vector<float> startPointToRun_AxisY;
    std::vector<float> destinationPoint_AxisX;
    float timeToMove = 1;
    hw::SpriteRenderer* armSpr = nullptr;
    // The arm's idle picture as the first frame found it, given back on every death.
    hw::Sprite* originalArmSpr = nullptr;
    bool isFalling = false;
    bool canShoot = false;
    // Optional: open while falling, folded away on landing.
    Entity* parachute = nullptr;
};

}  // namespace game
