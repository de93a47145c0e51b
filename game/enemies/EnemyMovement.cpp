#include "game/enemies/EnemyMovement.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void EnemyMovement::DescribeMovement(Fields& f) {
    f("spriteRender", spriteRender, Required());
    f("pointsAppear_AxisY", pointsAppear_AxisY, NonEmpty());
    f("destinationPoints_AxisX", destinationPoints_AxisX, NonEmpty());
    f("timeToMove", timeToMove, Above(0, 5));
}

void EnemyMovement::GetBoundCamera() {
    auto* cam = owner_.GetWorld().Get<hw::Camera>();
    if (!cam) return;
    const float x0 = cam->ScreenToWorldPoint({0, 0, 0}).x;
    const float size = cam->OrthographicSize();
    const float w = (size + size) / static_cast<float>(cam->PixelHeight()) * static_cast<float>(cam->PixelWidth());
    const float width = spriteRender ? spriteRender->WorldBounds().w : 0.0f;
    startPointAxisX = x0 + w + appearWidthFactor_ * width;
}

void EnemyMovement::SetPointAppear() {
    if (pointsAppear_AxisY.empty()) return;
    int i = owner_.GetWorld().Rng().Range(0, static_cast<int>(pointsAppear_AxisY.size()));
    owner_.GetEntity().GetTransform().SetPosition({startPointAxisX, pointsAppear_AxisY[static_cast<std::size_t>(i)], 0});
}

void EnemyMovement::PrepareToMove() {
    startPoint = owner_.GetEntity().GetTransform().Position();
    if (destinationPoints_AxisX.empty()) return;
    int j = owner_.GetWorld().Rng().Range(0, static_cast<int>(destinationPoints_AxisX.size()));
    MoveTo({destinationPoints_AxisX[static_cast<std::size_t>(j)], startPoint.y, 0});
}

void EnemyMovement::MoveToDestination() {
    if (isMoving && Advance(timeToMove)) OnArrival();
}

}  // namespace game
