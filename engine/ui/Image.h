// A picture on the canvas: a sprite (or a plain colour when it has none),
// tinted by a colour, optionally shown only in part: the cool-down overlays
// fill radially, clockwise from the top.
#pragma once

#include <utility>

#include "engine/base/Math.h"
#include "engine/ui/UiElement.h"

namespace hw {

class Sprite;
template <class E>
struct EnumNames;

class Image : public UiElement {
  public:
    static constexpr const char* kTypeName = "Image";
    enum class FillMethod { None, Radial360 };

    void Describe(Fields& f) override;

    void SetSprite(Sprite* s) { sprite_ = s; }
    Sprite* GetSprite() const { return sprite_; }
    void SetColor(Color c) { color_ = c; }
    Color GetColor() const { return color_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    float FillAmount() const { return fillAmount_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }

    // Where the picture is drawn: the element's rect, or the largest rect of
    // the sprite's shape centred in it when the aspect is preserved.
    Rect PictureRect() const;

    // The pie slice of r covering `amount` of a full turn, clockwise from the
    // top: the centre first, then the rim (rect corners included). Returns the
    // number of points written to out, which holds at least kMaxFanPoints.
    static constexpr int kMaxFanPoints = 7;
    static int RadialFan(const Rect& r, float amount, Vec2* out);

    // An image with "blockPointer" catches presses so nothing under it gets
    // them (the dimming overlay behind a board).
    bool CatchesPointer() const override { return blockPointer_; }
    void Draw(Renderer& r, UiSystem& ui) override;
    // Makes the picture ready as it would be drawn now, shown or not, at its size
    // times `scale` (a pressed button shrinks what it holds): see Renderer::Prepare.
    void Prepare(Renderer& r, float scale = 1) const;
    void OnLoaded() override;

  private:
    Sprite* sprite_ = nullptr;
    Color color_{1, 1, 1, 1};
    float fillAmount_ = 1;
    FillMethod fillMethod_ = FillMethod::None;
    bool preserveAspect_ = false;
    bool blockPointer_ = false;
};

template <>
struct EnumNames<Image::FillMethod> {
    static constexpr std::pair<const char*, Image::FillMethod> values[] = {
        {"none", Image::FillMethod::None}, {"radial360", Image::FillMethod::Radial360}};
};

}  // namespace hw
