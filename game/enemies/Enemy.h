// The shooting enemy (rifleman, armoured gunner, drone, gunship): appears beyond
// the right edge, moves to its stopping point and fires at the wall until the
// battle is lost or its body dies. The kinds differ only by template values.
#pragma once

#include <cstdint>

#include "game/combat/Shootable.h"
#include "game/core/Common.h"
#include "game/core/EventManager.h"
#include "game/enemies/EnemyMovement.h"

namespace hw {
class Animator;
class Sprite;
class SpriteRenderer;
}  // namespace hw

namespace game {

class SoundManager;

class Enemy : public Shootable, public EnemyMovement {
  public:
    Enemy();
    void Describe(Fields& f) override;
    // Every activation, the one during cloning included: a new height and
    // destination, and the move starts at once.
    void OnActivated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDeactivated() override;

    bool CanShoot() const { return canShoot; }

  protected:
    void OnArrival() override { canShoot = true; }
    std::string BulletPoolName() const override { return GetEntity().Name() + " bullet pool"; }

  private:
    void ShootHuman();
    // The battle is lost: freeze where it stands, fire no more.
    void Stop();

    hw::SpriteRenderer* armSpr = nullptr;
    // The arm's idle picture as the first frame found it; an enemy that dies
    // mid-shot must come back from its pool with its idle arm.
    hw::Sprite* originalArmSpr = nullptr;
    bool canShoot = false;
};

}  // namespace game
