// Where a UI element sits on the canvas: an anchor point in its parent's rect,
// a pivot in its own size, an offset and a size, all in canvas pixels (origin
// bottom-left; 800 x 480 on a screen of that shape, more on a wider or taller
// one: ScreenLayout). The top of a UI tree is the screen's safe rect, so what is
// anchored to a corner stays in that corner, clear of a notch. "fill" makes the
// rect the whole screen instead (a fade behind a board, the play field); "fit"
// shrinks it, children and all, to fit its parent's rect when it is bigger.
#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace hw {

class Entity;

// A laid-out rect and the scale it was laid out with (the product of the
// transform scales of the UI entities above it, its own included).
struct UiPlacement {
    Rect rect;
    Vec2 scale{1, 1};
};

class UiRect : public Component {
  public:
    static constexpr const char* kTypeName = "UIRect";

    void Describe(Fields& f) override;

    Vec2 Anchor() const { return anchor_; }
    void SetAnchor(Vec2 a) { anchor_ = a; }
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 p) { pivot_ = p; }
    Vec2 Position() const { return position_; }
    void SetPosition(Vec2 p) { position_ = p; }
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 s) { size_ = s; }
    bool Fills() const { return fill_; }
    void SetFill(bool f) { fill_ = f; }

    // The rect in reference pixels, bottom-left origin. The entity's transform
    // scale multiplies the size about the pivot, and carries on to the children.
    Rect ScreenRect() const { return Placement().rect; }
    UiPlacement Placement() const;

    // Layout of any entity: its UIRect, else its parent's rect (an entity
    // holding a Canvas, or one at the top, lays out in the screen's safe rect).
    static UiPlacement Place(const Entity& e);
    static Rect ScreenRectOf(const Entity& e) { return Place(e).rect; }
    // The safe rect of the screen the entity's world is shown on.
    static Rect ReferenceScreen(const Entity& e);

  private:
    Vec2 anchor_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 position_{};
    Vec2 size_{100, 100};
    bool fill_ = false;
    bool fit_ = false;
};

inline bool RectContains(const Rect& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

}  // namespace hw
