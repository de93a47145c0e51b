#include "engine/render/ScreenLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"

namespace hw {

ScreenLayout ScreenLayout::Make(int outW, int outH, float density, SafeInsets safe) {
    ScreenLayout l;
    if (outW <= 0 || outH <= 0) return l;
    if (!(density > 0)) density = 1;
    l.outW = outW;
    l.outH = outH;
    l.density = density;
    l.insets = safe;
    const float w = static_cast<float>(outW), h = static_cast<float>(outH);
    l.fieldScale = std::min(w / kFieldWidth, h / kFieldHeight);
    // The field in whole pixels, centred: sprites copied one to one stay sharp.
    const float fw = std::min(w, std::round(kFieldWidth * l.fieldScale));
    const float fh = std::min(h, std::round(kFieldHeight * l.fieldScale));
    l.fieldLeft = std::floor((w - fw) / 2);
    l.fieldTop = std::floor((h - fh) / 2);
    // A small screen grows the UI so that a button is a fingertip wide, as long
    // as the biggest panel still fits (a pixel more, so rounding never takes it under).
    const float touch = (kMinTouch + 1) * density / kSmallestButton;
    const float fits = std::min(w / kMinCanvasWidth, h / kMinCanvasHeight);
    l.canvasScale = std::max(l.fieldScale, std::min(touch, fits));
    l.canvas = {w / l.canvasScale, h / l.canvasScale};
    const float k = density / l.canvasScale;  // canvas pixels per window unit
    auto inset = [&](float v, float limit) { return std::clamp(v * k, 0.0f, limit / 2); };
    const float left = inset(safe.left, l.canvas.x), right = inset(safe.right, l.canvas.x);
    const float top = inset(safe.top, l.canvas.y), bottom = inset(safe.bottom, l.canvas.y);
    l.safe = {left, bottom, l.canvas.x - left - right, l.canvas.y - top - bottom};
    return l;
}

const ScreenLayout& ScreenLayout::Of(const World& world) {
    static const ScreenLayout reference;
    if (const Screen* s = world.Get<Screen>()) return s->Layout();
    return reference;
}

Vec2 ScreenLayout::WindowToField(Vec2 p) const {
    const float px = p.x * density, py = p.y * density;
    return {(px - fieldLeft) / fieldScale, kFieldHeight - (py - fieldTop) / fieldScale};
}

// Measured from the bottom, so that on the 800 x 480 screen both ways are exact
// (the autoplayer aims through them and must play the same there).
float ScreenLayout::FieldBottom() const {
    return static_cast<float>(outH) - fieldTop - kFieldHeight * fieldScale;
}

Vec2 ScreenLayout::FieldToCanvas(Vec2 f) const {
    return {(fieldLeft + f.x * fieldScale) / canvasScale,
            (FieldBottom() + f.y * fieldScale) / canvasScale};
}

Vec2 ScreenLayout::CanvasToField(Vec2 c) const {
    return {(c.x * canvasScale - fieldLeft) / fieldScale,
            (c.y * canvasScale - FieldBottom()) / fieldScale};
}

Rect ScreenLayout::CanvasToField(const Rect& r) const {
    const Vec2 a = CanvasToField(Vec2{r.x, r.y});
    const Vec2 b = CanvasToField(Vec2{r.x + r.w, r.y + r.h});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

Rect ScreenLayout::CanvasToPixels(const Rect& r) const {
    return {r.x * canvasScale, static_cast<float>(outH) - (r.y + r.h) * canvasScale,
            r.w * canvasScale, r.h * canvasScale};
}

Rect ScreenLayout::ScreenInField() const {
    const float left = -fieldLeft / fieldScale;
    const float bottom = kFieldHeight - (static_cast<float>(outH) - fieldTop) / fieldScale;
    return {left, bottom, static_cast<float>(outW) / fieldScale,
            static_cast<float>(outH) / fieldScale};
}

Rect ScreenLayout::FieldInPixels() const {
    return {fieldLeft, fieldTop, std::round(kFieldWidth * fieldScale),
            std::round(kFieldHeight * fieldScale)};
}

Screen::Screen(World& world) : world_(world) {
    world_.Set<Screen>(this);
}

Screen::~Screen() {
    if (world_.Get<Screen>() == this) world_.Set<Screen>(nullptr);
}

}  // namespace hw
