// Tells behaviours when their entity's sprite leaves the camera's view: a
// renderer seen at one check and not at the next sends OnLeftView to the
// behaviours of its entity. Frame step 6; runs headless too (no renderer needed).
// Only renderers of entities with a behaviour that hears it are listed.
#pragma once

#include <vector>

#include "engine/render/SpriteList.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"

namespace hw {

class SpriteRenderer;
class World;

class VisibilitySystem : public FrameSystem {
  public:
    // The world's VisibilitySystem and a frame system while it lives. Make it
    // after the world and drop it before the world goes.
    explicit VisibilitySystem(World& world);
    ~VisibilitySystem() override;
    VisibilitySystem(const VisibilitySystem&) = delete;
    VisibilitySystem& operator=(const VisibilitySystem&) = delete;

    // Does nothing while there is no enabled main camera.
    void Run(World& world) override;
    SpriteList& Sprites() { return sprites_; }

  private:
    friend class SpriteRenderer;
    // A renderer switched off or removed while OnLeftView calls are being made
    // gets none of its own.
    void Forget(SpriteRenderer* r);

    World& world_;
    ServiceSlot<VisibilitySystem> service_{world_, this};
    SpriteList sprites_{SpriteList::kVisibility};
    std::vector<SpriteRenderer*> left_;
};

}  // namespace hw
