// Where the field and the UI canvas sit on a screen of any shape.
//
// The field is the 800 x 480 reference picture the game is played on (the
// camera's 10 x 6 world units). It is always shown whole, as large as the
// screen allows, centred; where the screen is wider or taller than 5:3 the
// margins show more scenery, never bars. Pointer positions handed to the game
// are field pixels (origin at the field's bottom-left, y up), so a press in a
// margin is a point beside the field (x < 0, x > 800, ...), not lost, and the
// world point under it does not depend on the screen's shape.
//
// The UI canvas covers the whole screen, origin bottom-left, y up, in canvas
// pixels. At 800 x 480 it is the field itself. Its scale follows the field,
// except that it never drops below what keeps the smallest button a finger's
// width (kMinTouch window units, CSS pixels in a page) on small screens.
// Anchored elements lay out in the safe rect: the canvas less the insets a
// notch or round corners take.
#pragma once

#include "engine/base/Math.h"

namespace hw {

class World;

struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;  // window units
    bool operator==(const SafeInsets&) const = default;
};

struct ScreenLayout {
    static constexpr float kFieldWidth = 800, kFieldHeight = 480;
    // The smallest side of any button in the game's scenes, in canvas pixels
    // (held by a test of the scenes), and the size a finger needs.
    static constexpr float kSmallestButton = 56;
    static constexpr float kMinTouch = 44;
    // The canvas never gets smaller than this in canvas pixels, so the biggest
    // panel (the shop) still fits when the UI grows.
    static constexpr float kMinCanvasWidth = 780, kMinCanvasHeight = 450;

    // A screen of outW x outH output pixels, `density` output pixels per window
    // unit (2 on a high-density screen; 1 offscreen).
    static ScreenLayout Make(int outW, int outH, float density = 1, SafeInsets safe = {});
    // The world's current layout (the renderer's), else the 800 x 480 screen.
    static const ScreenLayout& Of(const World& world);

    int outW = 800, outH = 480;
    float density = 1;
    SafeInsets insets;
    float fieldScale = 1;      // output pixels per field pixel
    float fieldLeft = 0;       // the field's top-left corner in output pixels (whole)
    float fieldTop = 0;
    float canvasScale = 1;     // output pixels per canvas pixel
    Vec2 canvas{800, 480};     // canvas size in canvas pixels
    Rect safe{0, 0, 800, 480}; // canvas pixels, bottom-left origin

    // Window units (top-left origin, as SDL's mouse events) to field pixels:
    // the one conversion every pointer goes through.
    Vec2 WindowToField(Vec2 window) const;
    Vec2 FieldToCanvas(Vec2 field) const;
    Vec2 CanvasToField(Vec2 canvas) const;
    Rect CanvasToField(const Rect& canvas) const;
    // Canvas pixels (bottom-left origin) to output pixels (top-left origin).
    Rect CanvasToPixels(const Rect& r) const;
    // The whole screen in field pixels (what the camera draws, margins and all).
    Rect ScreenInField() const;
    // The field in output pixels (x, y = top-left corner).
    Rect FieldInPixels() const;
    // The whole canvas, bottom-left origin.
    Rect CanvasRect() const { return {0, 0, canvas.x, canvas.y}; }

    // Laid out for the same screen (all else follows from it).
    bool operator==(const ScreenLayout& o) const {
        return outW == o.outW && outH == o.outH && density == o.density && insets == o.insets;
    }

  private:
    float FieldBottom() const;
};

// The world's layout as a service: the renderer keeps it, and a run without one
// (headless, tests) may set a size of its own.
class Screen {
  public:
    explicit Screen(World& world);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    const ScreenLayout& Layout() const { return layout_; }
    void SetLayout(const ScreenLayout& l) { layout_ = l; }

  private:
    World& world_;
    ScreenLayout layout_;
};

}  // namespace hw
