/*
 * Converts between world units and reference pixels around the entity's position, without using
 * its rotation, and keeps the world's camera slot in step as main cameras are enabled and
 * disabled.
 */
#include "engine/render/Camera.h"

#include "engine/data/Fields.h"
#include "engine/scene/World.h"

namespace hw {

void Camera::Describe(Fields& f) {
    f("size", size_, Above(0, 10000));
    f("main", main_);
    f("background", background_);
}

void Camera::OnEnable() {
    if (main_) GetWorld().Set<Camera>(this);
}

void Camera::OnDisable() {
    // Another main camera enabled later may hold the slot by now; it must stay there.
    if (GetWorld().Get<Camera>() == this) GetWorld().Set<Camera>(nullptr);
}

// World units per reference pixel: the view is 2 * size tall over 480 pixels.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec3 c = GetEntity().GetTransform().Position();
    const float u = 2 * size_ / kPixelHeight;
    return {c.x + (screen.x - kPixelWidth * 0.5f) * u, c.y + (screen.y - kPixelHeight * 0.5f) * u,
            c.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 c = GetEntity().GetTransform().Position();
    const float px = kPixelHeight / (2 * size_);
    return {kPixelWidth * 0.5f + (world.x - c.x) * px, kPixelHeight * 0.5f + (world.y - c.y) * px,
            world.z - c.z};
}

Rect Camera::ViewRect() const {
    const Vec3 c = GetEntity().GetTransform().Position();
    // Multiplying first keeps the sum in floats: 800 / 480 alone is 1 in integers. Size 3 gives 6
    // high, 10 wide.
    const float h = 2 * size_, w = h * kPixelWidth / kPixelHeight;
    return {c.x - w * 0.5f, c.y - size_, w, h};
}

}  // namespace hw
