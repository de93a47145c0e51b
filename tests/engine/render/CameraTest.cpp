/*
 * Checks how a camera loaded from JSON maps between screen pixels and world units, and when the
 * world hands it out. Each test first loads a scene through the fixture's world. The expected
 * numbers rest on an 800 x 480 screen whose y grows upward from the bottom-left corner.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "tests/engine/render/RenderTestWorld.h"

namespace hw {
namespace {

struct CameraTest : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so no scene or camera carries over.
    test::RenderWorld w;
};

TEST_F(CameraTest, SizeThreeAtReferenceScreenSeesTenByTenUnitsWideView) {
    ASSERT_TRUE(w.Load(test::kCamera));
    Camera* cam = w.world().Get<Camera>();
    ASSERT_NE(cam, nullptr);
    const float x0 = cam->ScreenToWorldPoint({0, 0, 0}).x;
    const float size = cam->OrthographicSize();
    // What the enemies compute to place themselves beyond the right edge.
    const float width = 2 * size / cam->PixelHeight() * cam->PixelWidth();
    EXPECT_FLOAT_EQ(x0, -5);
    EXPECT_FLOAT_EQ(width, 10);
    const Rect view = cam->ViewRect();
    EXPECT_FLOAT_EQ(view.x, -5);
    EXPECT_FLOAT_EQ(view.y, -3);
    EXPECT_FLOAT_EQ(view.w, 10);
    EXPECT_FLOAT_EQ(view.h, 6);
}

TEST_F(CameraTest, ScreenAndWorldPointsFollowTheCameraAndInvertEachOther) {
    ASSERT_TRUE(w.Load(R"({"name": "Camera", "position": [2, -1],
        "components": [{"type": "Camera", "size": 5}]})"));
    Camera* cam = w.world().Get<Camera>();
    ASSERT_NE(cam, nullptr);
    struct Case {
        Vec3 screen, world;
    } cases[] = {
        {{400, 240, 0}, {2, -1, 0}},
        {{0, 0, 0}, {2 - 5 * 800.0f / 480, -6, 0}},
        {{800, 480, 0}, {2 + 5 * 800.0f / 480, 4, 0}},
        {{400 + 48, 240 - 96, 0}, {3, -3, 0}},
    };
    // At size 5 the 480 px height spans 10 units, so 48 px make one unit: (448, 144) lies 48 px
    // right of and 96 px below the centre, which gives (2 + 1, -1 - 2) = (3, -3).
    for (const Case& c : cases) {
        const Vec3 wp = cam->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(wp.x, c.world.x, 1e-4) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(wp.y, c.world.y, 1e-4) << c.screen.x << "," << c.screen.y;
        const Vec3 sp = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(sp.x, c.screen.x, 1e-3);
        EXPECT_NEAR(sp.y, c.screen.y, 1e-3);
    }
}

TEST_F(CameraTest, MainCameraIsTheServiceOnlyWhileEnabled) {
    ASSERT_TRUE(w.Load(std::string(test::kCamera) +
                       R"(, {"name": "Side", "components": [{"type": "Camera", "main": false}]})"));
    Entity* e = w.world().Find("Camera");
    Camera* cam = w.world().Get<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(&cam->GetEntity(), e);
    // Side stays active but has main false, so it does not step in and the lookup gives null.
    e->SetActive(false);
    EXPECT_EQ(w.world().Get<Camera>(), nullptr);
    e->SetActive(true);
    EXPECT_EQ(w.world().Get<Camera>(), cam);
}

TEST_F(CameraTest, SizeMustBePositive) {
    std::vector<std::string> errors;
    // Passing errors keeps Load from failing the test itself, since this scene must be refused.
    EXPECT_FALSE(
        w.Load(R"({"name": "C", "components": [{"type": "Camera", "size": 0}]})", &errors));
    EXPECT_NE(test::Joined(errors).find("/entities/0/components/0/size"), std::string::npos)
        << test::Joined(errors);
}

}  // namespace
}  // namespace hw
