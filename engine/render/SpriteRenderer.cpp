#include "engine/render/SpriteRenderer.h"

#include <cmath>
#include <limits>

#include "engine/data/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/VisibilitySystem.h"
#include "engine/scene/World.h"

namespace hw {

void SpriteRenderer::Describe(Fields& f) {
    f("sprite", sprite_);
    // NaN marks "not in the file": the size then follows the sprite, also when an
    // animation swaps it.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    Vec2 size{kNaN, kNaN};
    f("size", size);
    if (!std::isnan(size.x)) {
        if (size.x >= 0 && size.y >= 0 && std::isfinite(size.x) && std::isfinite(size.y)) {
            size_ = size;
            sizeGiven_ = true;
        } else {
            f.Error("size", "expected a width and height of at least 0");
        }
    }
    f("pivot", pivot_);
    f("order", order_, Range(-32768, 32767));
    f("color", color_);
    f("flipX", flipX_);
    f("cropX", cropX_);
    f("turns", turns_);
    f("backdrop", backdrop_);
    f("carryUp", carryUp_);
    f("carryDown", carryDown_);
    f("enabled", enabled_);
}

void SpriteRenderer::OnLoaded() {
    if (creation_ == 0) creation_ = GetWorld().NextCreationOrder();
    // Something new the scene may show, switched on or not.
    if (auto* r = GetWorld().Get<Renderer>()) r->PrepareSoon();
}

void SpriteRenderer::OnWoken() {
    // A clone made ahead draws over what was made before it was handed out, as one
    // cloned at that moment would.
    creation_ = GetWorld().NextCreationOrder();
    if (SpriteList* list = lists_[SpriteList::kDrawing]) list->MarkDirty();
}

void SpriteRenderer::OnEnable() {
    if (creation_ == 0) creation_ = GetWorld().NextCreationOrder();
    seen_ = false;
    if (enabled_) Join();
}

void SpriteRenderer::OnDisable() {
    Leave();
    seen_ = false;
    if (auto* v = GetWorld().Get<VisibilitySystem>()) v->Forget(this);
}

void SpriteRenderer::LeaveSystems() {
    Leave();
    if (auto* v = GetWorld().Get<VisibilitySystem>()) v->Forget(this);
}

void SpriteRenderer::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (!IsEnabledInScene()) return;
    if (e)
        Join();
    else
        Leave();
}

void SpriteRenderer::OnLeftViewHeard() {
    // Seen from the next check on, as when it is switched on.
    if (!IsEnabledInScene() || !enabled_) return;
    if (auto* v = GetWorld().Get<VisibilitySystem>()) v->Sprites().Add(this);
}

void SpriteRenderer::Join() {
    World& w = GetWorld();
    // Only a behaviour that hears OnLeftView needs to know what the camera sees.
    if (GetEntity().HearsLeftView())
        if (auto* v = w.Get<VisibilitySystem>()) v->Sprites().Add(this);
    if (auto* r = w.Get<Renderer>()) r->Sprites().Add(this);
}

void SpriteRenderer::Leave() {
    for (SpriteList* list : lists_)
        if (list) list->Remove(this);
}

Vec2 SpriteRenderer::Size() const {
    if (sizeGiven_) return size_;
    return sprite_ ? sprite_->NativeSize() : Vec2{};
}

void SpriteRenderer::SetSize(Vec2 s) {
    size_ = s;
    sizeGiven_ = true;
}

void SpriteRenderer::SetOrder(int order) {
    if (order == order_) return;
    order_ = order;
    if (SpriteList* list = lists_[SpriteList::kDrawing]) list->MarkDirty();
}

SpriteRenderer::Quad SpriteRenderer::WorldQuad() const {
    const Transform& t = GetEntity().GetTransform();
    const Vec2 scale = t.LossyScale();
    const Vec2 size = Size();
    Quad q;
    q.position = t.Position();
    q.rotation = t.Rotation();
    q.w = size.x * std::fabs(scale.x);
    q.h = size.y * std::fabs(scale.y);
    // A mirrored axis flips the picture about the pivot, so the pivot's fraction
    // is counted from the other side.
    q.mirrorX = (scale.x < 0) != flipX_;
    q.mirrorY = scale.y < 0;
    q.pivot = {q.mirrorX ? 1 - pivot_.x : pivot_.x, q.mirrorY ? 1 - pivot_.y : pivot_.y};
    return q;
}

Rect SpriteRenderer::WorldBounds() const {
    const BoundsKey key{GetEntity().GetTransform().Version(), Size(), pivot_, flipX_, true};
    if (key == boundsKey_) return bounds_;
    boundsKey_ = key;
    bounds_ = ComputeBounds();
    return bounds_;
}

Rect SpriteRenderer::ComputeBounds() const {
    const Quad q = WorldQuad();
    const float x0 = -q.pivot.x * q.w, x1 = (1 - q.pivot.x) * q.w;
    const float y0 = -q.pivot.y * q.h, y1 = (1 - q.pivot.y) * q.h;
    if (q.rotation == 0) return {q.position.x + x0, q.position.y + y0, x1 - x0, y1 - y0};
    const CosSin turn = turn_.Of(q.rotation);
    const float c = turn.c, s = turn.s;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        const float x = xs[i] * c - ys[i] * s, y = xs[i] * s + ys[i] * c;
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    return {q.position.x + minX, q.position.y + minY, maxX - minX, maxY - minY};
}

}  // namespace hw
