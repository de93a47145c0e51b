// Where the field and the UI canvas go on screens of every shape the game meets.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/ScreenLayout.h"
#include "tests/support/ScreenShapes.h"

namespace hw {
namespace {

using test::kScreenShapes;
using Shape = test::ScreenShape;

constexpr float kEps = 1e-3f;

TEST(ScreenLayoutTest, EveryShapeShowsTheWholeFieldAsLargeAsItFitsWithNoBars) {
    for (const Shape& s : kScreenShapes) {
        SCOPED_TRACE(s.name);
        const ScreenLayout l = s.Layout();
        const Rect f = l.FieldInPixels();
        // Whole, centred, on the screen, and touching two opposite edges.
        EXPECT_GE(f.x, 0);
        EXPECT_GE(f.y, 0);
        EXPECT_LE(f.x + f.w, float(s.w));
        EXPECT_LE(f.y + f.h, float(s.h));
        EXPECT_TRUE(f.w == float(s.w) || f.h == float(s.h)) << f.w << "x" << f.h;
        EXPECT_NEAR(f.w / f.h, 800.0f / 480, 0.01f);
        EXPECT_NEAR(f.x, (float(s.w) - f.x - f.w), 1.0f);
        EXPECT_NEAR(f.y, (float(s.h) - f.y - f.h), 1.0f);
        // The canvas is the whole screen: no part of it is left undrawn.
        const Rect all = l.CanvasToPixels(l.CanvasRect());
        EXPECT_NEAR(all.x, 0, kEps);
        EXPECT_NEAR(all.y, 0, kEps);
        EXPECT_NEAR(all.w, float(s.w), 0.01f);
        EXPECT_NEAR(all.h, float(s.h), 0.01f);
        // The biggest panel fits on it.
        EXPECT_GE(l.canvas.x, ScreenLayout::kMinCanvasWidth - kEps);
        EXPECT_GE(l.canvas.y, ScreenLayout::kMinCanvasHeight - kEps);
    }
}

TEST(ScreenLayoutTest, APressAtTheScreensEdgesIsAPointBesideTheFieldNeverLost) {
    for (const Shape& s : kScreenShapes) {
        SCOPED_TRACE(s.name);
        const ScreenLayout l = s.Layout();
        const float ww = float(s.w) / s.density, wh = float(s.h) / s.density;
        const Rect screen = l.ScreenInField();
        // The screen holds the field; its margins are what the field is extended by.
        EXPECT_LE(screen.x, kEps);
        EXPECT_LE(screen.y, kEps);
        EXPECT_GE(screen.x + screen.w, 800 - kEps);
        EXPECT_GE(screen.y + screen.h, 480 - kEps);
        struct Edge {
            Vec2 window;  // window units, top-left origin
            Vec2 field;   // where it is on the field
        } edges[] = {
            {{0, 0}, {screen.x, screen.y + screen.h}},
            {{ww, 0}, {screen.x + screen.w, screen.y + screen.h}},
            {{0, wh}, {screen.x, screen.y}},
            {{ww, wh}, {screen.x + screen.w, screen.y}},
            {{ww / 2, wh / 2}, {400, 240}},
        };
        // The field sits on whole output pixels: its middle may be off by less than one.
        const float pixel = 1 / l.fieldScale;
        for (const Edge& e : edges) {
            const Vec2 p = l.WindowToField(e.window);
            EXPECT_NEAR(p.x, e.field.x, pixel) << e.window.x << "," << e.window.y;
            EXPECT_NEAR(p.y, e.field.y, pixel) << e.window.x << "," << e.window.y;
            // The same point on the canvas is the screen's own corner or centre.
            const Vec2 c = l.FieldToCanvas(p);
            EXPECT_NEAR(c.x, e.window.x / ww * l.canvas.x, 0.01f);
            EXPECT_NEAR(c.y, (1 - e.window.y / wh) * l.canvas.y, 0.01f);
            const Vec2 back = l.CanvasToField(c);
            EXPECT_NEAR(back.x, p.x, 0.01f);
            EXPECT_NEAR(back.y, p.y, 0.01f);
        }
    }
}

// The autoplayer and the tests press buttons through the canvas and the field: on
// the field's own screen that must change nothing at all, or the seeds' battles drift.
TEST(ScreenLayoutTest, OnTheFieldsOwnScreenCanvasAndFieldAreTheSamePointsExactly) {
    const ScreenLayout l = ScreenLayout::Make(800, 480);
    for (Vec2 p : {Vec2{0.1f, 0.3f}, Vec2{123.456f, 401.77f}, Vec2{-37.5f, 479.99f},
                   Vec2{799.9f, 0.001f}}) {
        EXPECT_EQ(l.FieldToCanvas(p).x, p.x);
        EXPECT_EQ(l.FieldToCanvas(p).y, p.y);
        EXPECT_EQ(l.CanvasToField(p).x, p.x);
        EXPECT_EQ(l.CanvasToField(p).y, p.y);
    }
    const Vec2 w = l.WindowToField({10.25f, 20.5f});
    EXPECT_EQ(w.x, 10.25f);
    EXPECT_EQ(w.y, 480 - 20.5f);
}

TEST(ScreenLayoutTest, TheSafeRectIsTheCanvasLessTheInsetsAndButtonsStayFingerSized) {
    for (const Shape& s : kScreenShapes) {
        SCOPED_TRACE(s.name);
        const ScreenLayout l = s.Layout();
        const float k = s.density / l.canvasScale;  // canvas pixels per window unit
        EXPECT_NEAR(l.safe.x, s.insets.left * k, kEps);
        EXPECT_NEAR(l.safe.y, s.insets.bottom * k, kEps);
        EXPECT_NEAR(l.canvas.x - (l.safe.x + l.safe.w), s.insets.right * k, kEps);
        EXPECT_NEAR(l.canvas.y - (l.safe.y + l.safe.h), s.insets.top * k, kEps);
        // The smallest button is a fingertip on any screen from 640 x 360 up.
        if (s.FingerSized()) {
            EXPECT_GE(ScreenLayout::kSmallestButton * l.canvasScale / s.density,
                      ScreenLayout::kMinTouch);
        }
        // The UI grows on a small screen, never shrinks below the field.
        EXPECT_GE(l.canvasScale, l.fieldScale);
    }
}

TEST(ScreenLayoutTest, InsetsTooBigForTheScreenLeaveAnEmptyRectNotANegativeOne) {
    const ScreenLayout l = ScreenLayout::Make(800, 480, 1, {900, 600, 900, 600});
    EXPECT_GE(l.safe.w, 0);
    EXPECT_GE(l.safe.h, 0);
    EXPECT_GE(l.safe.x, 0);
    EXPECT_LE(l.safe.x + l.safe.w, l.canvas.x + kEps);
}

}  // namespace
}  // namespace hw
