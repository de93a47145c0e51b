// Draws a sprite at its entity's transform: a size in world units, a pivot the
// entity's position and rotation hold fixed, a sorting order and a tint.
#pragma once

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/render/SpriteList.h"
#include "engine/scene/Component.h"

namespace hw {

class Sprite;

class alignas(64) SpriteRenderer : public Component {
  public:
    static constexpr const char* kTypeName = "SpriteRenderer";

    // "sprite", "size" [w, h] (default: the sprite's native size), "pivot" [px, py]
    // in 0..1 of the size (default the centre), "order", "color", "flipX", "enabled",
    // "cropX" (see CropsX), "turns" (see Turns), "backdrop", "carryUp", "carryDown"
    // (see Backdrop).
    void Describe(Fields& f) override;
    void OnLoaded() override;
    void OnWoken() override;
    void OnEnable() override;
    void OnDisable() override;
    void LeaveSystems() override;
    void OnLeftViewHeard() override;

    // Own switch, apart from the entity's activity: a switched-off renderer is not
    // drawn and not checked for visibility, and keeps whether it was seen.
    // Its entity's first behaviour hearing OnLeftView, added by code while it is
    // in the scene, gets it checked from the next check on.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    Sprite* GetSprite() const { return sprite_; }
    void SetSprite(Sprite* s) { sprite_ = s; }
    // The explicit size, else the sprite's native size, else nothing.
    Vec2 Size() const;
    void SetSize(Vec2 s);
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 p) { pivot_ = p; }
    int Order() const { return order_; }
    void SetOrder(int order);
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool FlipX() const { return flipX_; }
    void SetFlipX(bool f) { flipX_ = f; }
    // The entity's own x scale, when below 1, shows that share of the sprite cut
    // off on the side away from the pivot, rather than squeezed: a health bar's
    // fill is then drawn from one raster at every share, with nothing rasterised
    // per hit. Meant for pictures whose columns are all alike, where cutting and
    // squeezing look the same.
    bool CropsX() const { return cropX_; }
    void SetCropX(bool c) { cropX_ = c; }
    // The entity is turned to any angle while it plays (a spinning grenade, an arm
    // that aims): where turning costs a copy per angle, the renderer makes every
    // whole degree of it when the scene starts rather than the first time each one
    // shows. Others get only the angle they start at.
    bool Turns() const { return turns_; }
    void SetTurns(bool t) { turns_ = t; }

    // Scenery that reaches the screen's edges when the screen shows more than the
    // field: mirrored copies side by side to the left and right edges (a mirrored
    // copy meets the original seamlessly), and, with carryUp or carryDown, its top
    // or bottom row of pixels carried on to the top or bottom edge (the sky goes on
    // upwards, the earth downwards). Everything else fades out beyond the field's
    // edges, so what plays is seen on the field it is played on.
    bool Backdrop() const { return backdrop_; }
    void SetBackdrop(bool b) { backdrop_ = b; }
    bool CarriesUp() const { return carryUp_; }
    bool CarriesDown() const { return carryDown_; }
    // Axis-aligned bounds of the rotated, scaled quad, in world units.
    Rect WorldBounds() const;

    // The quad in world units, as drawn: extent after the entity's world scale,
    // the pivot after mirroring, and whether each axis is mirrored.
    struct Quad {
        Vec3 position;
        float rotation;
        float w, h;
        Vec2 pivot;
        bool mirrorX, mirrorY;
    };
    Quad WorldQuad() const;

    // Ties renderers that share an order: earlier-created ones are drawn first.
    uint64_t CreationOrder() const { return creation_; }
    // Whether the camera saw it at the last visibility check since activation.
    // Only the sprites of entities that hear OnLeftView are checked; the others
    // are never seen.
    bool SeenByCamera() const { return seen_; }

  private:
    friend class SpriteList;
    friend class VisibilitySystem;
    void Join();
    void Leave();
    Rect ComputeBounds() const;

    // What the visibility check reads of every bullet, every frame, comes first,
    // in the fewest cache lines.
    Sprite* sprite_ = nullptr;
    Vec2 size_{};
    Vec2 pivot_{0.5f, 0.5f};
    bool sizeGiven_ = false;
    bool flipX_ = false;
    bool seen_ = false;
    // WorldBounds as last worked out and what it was worked out from: most
    // sprites stand still, and those that move mostly keep their heading.
    struct BoundsKey {
        uint32_t version = 0;
        Vec2 size, pivot;
        bool flipX = false;
        bool valid = false;
        friend bool operator==(const BoundsKey&, const BoundsKey&) = default;
    };
    mutable BoundsKey boundsKey_;
    mutable Rect bounds_;
    mutable TurnCache turn_;

    int order_ = 0;
    Color color_{};
    bool cropX_ = false;
    bool turns_ = false;
    bool backdrop_ = false;
    bool carryUp_ = false;
    bool carryDown_ = false;
    bool enabled_ = true;
    uint64_t creation_ = 0;
    SpriteList* lists_[SpriteList::kSlots] = {nullptr, nullptr};
    int listIndex_[SpriteList::kSlots] = {-1, -1};
};

}  // namespace hw
