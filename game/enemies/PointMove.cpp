/*
 * Interpolates by elapsed time rather than by steps, so frame rate does not change a move's
 * duration.
 */
#include "game/enemies/PointMove.h"

namespace game {

void PointMove::MoveTo(Vec3 to) {
    startPoint = mover_.GetEntity().GetTransform().Position();
    endPoint = to;
    timeStartMove = mover_.Now();
    isMoving = true;
}

bool PointMove::Advance(float length) {
    // 0.5 s into a 2 s move gives 0.25.
    const float t = (mover_.Now() - timeStartMove) / length;
    mover_.GetEntity().GetTransform().SetPosition(t >= 1 ? endPoint : Lerp(startPoint, endPoint, Clamp01(t)));
    if (t < 1) return false;
    isMoving = false;
    return true;
}

}  // namespace game
