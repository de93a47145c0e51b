// The movement every enemy shares: appear just beyond the right edge of the
// view at a random height, move in a straight line to a random destination in
// a fixed time, and freeze for good on the lose event. Enemy, EnemyBoom,
// EnemyMelee and EnemyShip mix it into their behaviour.
#pragma once

#include <vector>

#include "game/core/Common.h"
#include "game/enemies/PointMove.h"

namespace hw {
class SpriteRenderer;
}

namespace game {

class EnemyMovement : public PointMove {
public:
    virtual ~EnemyMovement() = default;
    // Computes the appear X from the main camera and the sprite's width; the pools
    // call it once on every new clone.
    void GetBoundCamera();
    float StartPointAxisX() const { return startPointAxisX; }
    float TimeToMove() const { return timeToMove; }

protected:
    // appearWidthFactor: how much of the sprite width is added beyond the edge (the ship adds half).
    explicit EnemyMovement(Behaviour& owner, float appearWidthFactor = 1.0f)
        : PointMove(owner), owner_(owner), appearWidthFactor_(appearWidthFactor) {}
    void DescribeMovement(Fields& f);
    void SetPointAppear();
    void PrepareToMove();
    // Interpolates towards endPoint; runs OnArrival on the frame the move ends.
    void MoveToDestination();
    virtual void OnArrival() = 0;

    float startPointAxisX = 0;
    hw::SpriteRenderer* spriteRender = nullptr;
    std::vector<float> pointsAppear_AxisY;
    std::vector<float> destinationPoints_AxisX;
    float timeToMove = 1;

private:
    Behaviour& owner_;
    float appearWidthFactor_;
};

}  // namespace game
