// What the game asks of the physics, in engine types only: the collider under a
// point and the bodies made ready for a battle. The world's Physics service is its
// PhysicsWorld, whose own header speaks Box2D; the game never needs that header.
#pragma once

#include "engine/base/Math.h"

namespace hw {

class Collider2D;

class Physics {
  public:
    // The collider over the query layers that overlaps the circle, seeing
    // transforms written since the last step (PhysicsWorld::OverlapCircle).
    virtual Collider2D* OverlapCircle(Vec2 centre, float radius) = 0;
    // Makes ready what switching on bodiless entities will need (PhysicsWorld::ReadyBodies).
    virtual void ReadyBodies() = 0;

  protected:
    ~Physics() = default;
};

}  // namespace hw
