#include "engine/render/VisibilitySystem.h"

#include "engine/base/Prefetch.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

namespace hw {

namespace {
constexpr std::size_t kLookAhead = 8;
}  // namespace

VisibilitySystem::VisibilitySystem(World& world)
    : FrameSystem(world, FramePhase::Visibility), world_(world) {
    left_.reserve(64);
    sprites_.Collect(world);
}

VisibilitySystem::~VisibilitySystem() = default;

void VisibilitySystem::Run(World& world) {
    const Camera* camera = world.Get<Camera>();
    if (!camera) return;
    const Rect view = camera->ViewRect();
    left_.clear();
    const auto& items = sprites_.Items();
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The renderers a few places ahead are asked for, and the entities of
        // those nearer: a crowd of bullets does not stay in the caches.
        if (i + 2 * kLookAhead < n) PrefetchLines(items[i + 2 * kLookAhead], 3);
        if (i + kLookAhead < n) PrefetchLines(&items[i + kLookAhead]->GetEntity(), 1);
        SpriteRenderer* r = items[i];
        const bool visible = r->WorldBounds().Overlaps(view);
        if (r->seen_ && !visible) left_.push_back(r);
        r->seen_ = visible;
    }
    // Hooks may switch entities off (back to their pool) or on again; Forget
    // clears the renderers that went through that from the list being walked.
    for (std::size_t i = 0; i < left_.size(); ++i) {
        SpriteRenderer* r = left_[i];
        if (!r) continue;
        Entity& e = r->GetEntity();
        const auto& behaviours = e.Behaviours();
        for (std::size_t b = 0; b < behaviours.size() && left_[i]; ++b)
            if (behaviours[b]->IsActive()) behaviours[b]->OnLeftView();
    }
    left_.clear();
}

void VisibilitySystem::Forget(SpriteRenderer* r) {
    for (SpriteRenderer*& l : left_)
        if (l == r) l = nullptr;
}

}  // namespace hw
