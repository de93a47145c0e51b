#include "engine/scene/Transform.h"

namespace hw {

Vec3 Transform::TransformPoint(Vec3 p) const {
    Vec2 scaled{p.x * localScale_.x, p.y * localScale_.y};
    Vec2 r = Rotate(scaled, localRotation_);
    Vec3 inParent{r.x + localPosition_.x, r.y + localPosition_.y, p.z + localPosition_.z};
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 w) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(w) : w;
    Vec2 d{inParent.x - localPosition_.x, inParent.y - localPosition_.y};
    Vec2 r = Rotate(d, -localRotation_);
    float sx = localScale_.x == 0 ? 0 : r.x / localScale_.x;
    float sy = localScale_.y == 0 ? 0 : r.y / localScale_.y;
    return {sx, sy, inParent.z - localPosition_.z};
}

Vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

float Transform::Rotation() const {
    return parent_ ? parent_->Rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float worldDeg) {
    SetLocalRotation(parent_ ? worldDeg - parent_->Rotation() : worldDeg);
}

Vec2 Transform::LossyScale() const {
    Vec2 s{localScale_.x, localScale_.y};
    if (!parent_) return s;
    Vec2 p = parent_->LossyScale();
    return {s.x * p.x, s.y * p.y};
}

Vec3 Transform::Right() const {
    Vec2 r = Rotate({1, 0}, heading_.Of(Rotation()));
    return {r.x, r.y, 0};
}

uint32_t Transform::Version() const {
    uint32_t v = version_;
    for (const Transform* p = parent_; p; p = p->parent_) v += p->version_ * 2654435761u;
    return v;
}

}  // namespace hw
