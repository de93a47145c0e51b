// Position, rotation (degrees about the screen normal) and scale of an entity,
// relative to its parent; world values are composed from the parents.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"

namespace hw {

class Entity;

class Transform {
  public:
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float deg) {
        localRotation_ = deg;
        Touch();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;
    void SetRotation(float worldDeg);
    Vec2 LossyScale() const;

    // Local point of this transform to the world, and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // The entity's own x axis in world space (unit length).
    Vec3 Right() const;

    Transform* Parent() const { return parent_; }
    Entity& GetEntity() const { return *entity_; }
    // Bumped on every change of this transform or of any parent, so that
    // physics can tell a moved entity cheaply.
    uint32_t Version() const;

  private:
    friend class Entity;
    friend class World;
    void Touch() { ++version_; }

    Entity* entity_ = nullptr;
    Transform* parent_ = nullptr;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    uint32_t version_ = 0;
    // A moving bullet asks for its heading every frame and keeps it.
    mutable TurnCache heading_;
};

}  // namespace hw
