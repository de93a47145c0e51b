#include "engine/ui/UiRect.h"

#include <algorithm>

#include "engine/data/Fields.h"
#include "engine/render/ScreenLayout.h"
#include "engine/scene/Entity.h"
#include "engine/ui/Canvas.h"

namespace hw {

void UiRect::Describe(Fields& f) {
    f("anchor", anchor_);
    f("pivot", pivot_);
    f("position", position_);
    f("size", size_);
    f("fill", fill_);
    f("fit", fit_);
}

Rect UiRect::ReferenceScreen(const Entity& e) {
    return ScreenLayout::Of(e.GetWorld()).safe;
}

UiPlacement UiRect::Place(const Entity& e) {
    if (const UiRect* r = e.GetComponent<UiRect>()) return r->Placement();
    if (e.GetComponent<Canvas>() || !e.Parent()) return {ReferenceScreen(e), {1, 1}};
    return Place(*e.Parent());
}

UiPlacement UiRect::Placement() const {
    const Entity& e = GetEntity();
    if (fill_) return {ScreenLayout::Of(e.GetWorld()).CanvasRect(), {1, 1}};
    UiPlacement parent = e.Parent() && !e.GetComponent<Canvas>()
                             ? Place(*e.Parent())
                             : UiPlacement{ReferenceScreen(e), {1, 1}};
    Vec3 own = e.GetTransform().LocalScale();
    Vec2 scale{parent.scale.x * own.x, parent.scale.y * own.y};
    // The offset is scaled by the parents only: a pressed button shrinks about
    // its own pivot, and its children shrink about that same point.
    const Rect& p = parent.rect;
    float px = p.x + anchor_.x * p.w + position_.x * parent.scale.x;
    float py = p.y + anchor_.y * p.h + position_.y * parent.scale.y;
    float w = size_.x * scale.x, h = size_.y * scale.y;
    // A panel bigger than the room it has (a small screen less a notch) shrinks,
    // children and all, rather than be cut.
    if (fit_ && w > 0 && h > 0) {
        const float k = std::min({1.0f, p.w / w, p.h / h});
        scale = {scale.x * k, scale.y * k};
        w *= k;
        h *= k;
    }
    Rect r{px - pivot_.x * w, py - pivot_.y * h, w, h};
    if (r.w < 0) {
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
    }
    return {r, scale};
}

}  // namespace hw
