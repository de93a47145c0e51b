// The part of an enemy that is hit: its hit points and HP bar (Hittable); on
// death the whole enemy, its parent, is switched off.
#pragma once

#include "game/core/EventManager.h"
#include "game/enemies/Hittable.h"

namespace game {

class EnemyBody : public Hittable {
  public:
    EnemyBody();
    void Describe(Fields& f) override;
    void OnActivated() override { NewLife(); }

  protected:
    Entity* WholeEnemy() override { return GetEntity().Parent(); }
};

}  // namespace game
