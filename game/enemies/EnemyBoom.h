// The bomber: walks in like every enemy and blows itself up against the wall
// on arrival. It has no separate body: it keeps its own hit points and can be
// shot down on its way, which drops coins and earns score; exploding at the
// wall earns nothing but still counts as a kill.
#pragma once

#include <cstdint>

#include "game/core/EventManager.h"
#include "game/enemies/EnemyMovement.h"
#include "game/enemies/Hittable.h"

namespace game {

class EnemyBoom : public Hittable, public EnemyMovement {
  public:
    EnemyBoom();
    void Describe(Fields& f) override;
    // Every activation: a new life with full hit points, a new height and destination.
    void OnActivated() override;
    void OnFrame() override;

    int AttackDamage() const { return attackDamage; }

  protected:
    void OnArrival() override { AttackHuman(); }

  private:
    void AttackHuman();
    // The battle is lost: stand still for good; it can still be shot down.
    void Stop();

    int attackDamage = 0;
};

}  // namespace game
