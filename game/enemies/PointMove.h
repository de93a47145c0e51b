// A straight move to a point in a fixed time on game time: what walking enemies,
// flying ones and falling mini enemies all do between two points.
#pragma once

#include "game/core/Common.h"

namespace game {

class PointMove {
public:
    Vec3 EndPoint() const { return endPoint; }
    bool IsMoving() const { return isMoving; }

protected:
    explicit PointMove(Behaviour& mover) : mover_(mover) {}
    ~PointMove() = default;
    // Starts a move from where the entity stands to `to`, from now.
    void MoveTo(Vec3 to);
    // One frame of the move, which takes `length` seconds in all. True on the frame
    // it arrives, which ends the move; the entity then stands exactly on endPoint
    // (a lerp at 1 can miss it by a rounding step).
    bool Advance(float length);

    Vec3 startPoint{};
    Vec3 endPoint{};
    float timeStartMove = 0;
    bool isMoving = false;

private:
    Behaviour& mover_;
};

}  // namespace game
