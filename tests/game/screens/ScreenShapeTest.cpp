// The game's own menu and battle on screens of every shape: every board and button
// on the screen, the buttons clear of a notch and a fingertip wide, and a press
// anywhere on a battle's screen a press on the field or a button.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/render/ScreenLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerArea.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/GameWorld.h"
#include "tests/support/ScreenShapes.h"

namespace game {
namespace {

using hw::Rect;
using hw::ScreenLayout;
using hw::Vec2;

using hw::test::kScreenShapes;
using Shape = hw::test::ScreenShape;

bool Inside(const Rect& r, const Rect& in) {
    constexpr float kEps = 0.01f;
    return r.x >= in.x - kEps && r.y >= in.y - kEps && r.x + r.w <= in.x + in.w + kEps &&
           r.y + r.h <= in.y + in.h + kEps;
}

std::string Describe(const Rect& r) {
    // Appended piece by piece: GCC 12 at -O3 takes a chain of + joins for overlapping copies.
    std::string out = "[";
    out.append(std::to_string(r.x)).append(", ").append(std::to_string(r.y)).append(", ");
    out.append(std::to_string(r.w)).append(" x ").append(std::to_string(r.h)).append("]");
    return out;
}

struct ScreenShapeTest : ::testing::Test {
    hw::test::GameWorld g;
    hw::Screen screen{g.world()};

    void Show(const char* path) {
        hw::Entity* e = g.Find(path);
        ASSERT_NE(e, nullptr) << path;
        e->SetActive(true);
    }

    // Every shown UI element on the screen; every shown button inside the safe rect
    // and at least a fingertip (in window units) on its smaller side.
    void CheckShown(const Shape& s, const char* view) {
        SCOPED_TRACE(view);
        const ScreenLayout& l = ScreenLayout::Of(g.world());
        int buttons = 0;
        for (const auto& e : g.world().Entities()) {
            if (e->IsRemoved() || !e->ActiveInHierarchy()) continue;
            const hw::UiRect* r = e->GetComponent<hw::UiRect>();
            if (!r) continue;
            const Rect rect = r->ScreenRect();
            EXPECT_TRUE(Inside(rect, l.CanvasRect()))
                << e->Name() << " " << Describe(rect) << " is cut off the screen";
            if (!e->GetComponent<hw::Button>()) continue;
            ++buttons;
            EXPECT_TRUE(Inside(rect, l.safe))
                << e->Name() << " " << Describe(rect) << " is outside the safe rect "
                << Describe(l.safe);
            // On every screen from 640 x 360 up (a phone held sideways).
            const float side = std::min(rect.w, rect.h) * l.canvasScale / s.density;
            if (s.FingerSized()) {
                EXPECT_GE(side, ScreenLayout::kMinTouch) << e->Name();
            }
        }
        EXPECT_GT(buttons, 0);
    }

    // The scene as it is, then each board shown over it in turn, on every shape.
    void CheckEveryShape(const char* scene, std::initializer_list<const char*> boards) {
        for (const Shape& s : kScreenShapes) {
            SCOPED_TRACE(s.name);
            screen.SetLayout(s.Layout());
            CheckShown(s, scene);
            for (const char* board : boards) {
                Show(board);
                CheckShown(s, board);
                g.Find(board)->SetActive(false);
            }
        }
    }
};

TEST_F(ScreenShapeTest, TheMenuAndItsBoardsFitEveryScreenWithFingerSizedButtons) {
    ASSERT_TRUE(g.Load("Menu"));
    g.Step();
    CheckEveryShape("main menu", {"Menu/Shop", "Menu/Medals", "Menu/ClearData"});
}

TEST_F(ScreenShapeTest, TheBattlesHudAndBoardsFitEveryScreenWithFingerSizedButtons) {
    g.prefs.SetInt("Level", 2);
    ASSERT_TRUE(g.Load("GamePlay"));
    g.Step();
    CheckEveryShape("HUD",
                    {"HUD/PauseBoard", "HUD/ResultBoard", "HUD/FinalBoard", "HUD/Tutorials/Tut0"});
}

TEST_F(ScreenShapeTest, APressAnywhereOnTheBattlesScreenIsOnTheFieldOrAButton) {
    g.prefs.SetInt("Level", 2);
    ASSERT_TRUE(g.Load("GamePlay"));
    g.Step();
    // Past the level's tutorial pages, by their buttons, to the open field.
    for (int page = 0; page < 10 && g.Find("HUD/Fade")->ActiveInHierarchy(); ++page) {
        for (int i = 0; i < 6; ++i) {
            const std::string tut = "HUD/Tutorials/Tut" + std::to_string(i);
            if (g.Find(tut)->ActiveInHierarchy()) g.Click(tut + "/Button");
        }
    }
    ASSERT_FALSE(g.Find("HUD/Fade")->ActiveInHierarchy()) << "a board is up";
    hw::UiSystem& ui = hw::UiSystem::Of(g.world());
    for (const Shape& s : kScreenShapes) {
        SCOPED_TRACE(s.name);
        screen.SetLayout(s.Layout());
        const ScreenLayout& l = ScreenLayout::Of(g.world());
        const float ww = float(s.w) / s.density, wh = float(s.h) / s.density;
        // The corners and the middles of the edges, half a unit in.
        const Vec2 points[] = {{0.5f, 0.5f},          {ww / 2, 0.5f},      {ww - 0.5f, 0.5f},
                               {0.5f, wh / 2},        {ww - 0.5f, wh / 2}, {0.5f, wh - 0.5f},
                               {ww / 2, wh - 0.5f},   {ww - 0.5f, wh - 0.5f}};
        for (Vec2 w : points) {
            const Vec2 field = l.WindowToField(w);
            const hw::UiElement* hit = ui.HitTest(l.FieldToCanvas(field));
            ASSERT_NE(hit, nullptr) << "a press at " << w.x << "," << w.y << " is lost";
            const bool onField = dynamic_cast<const hw::PointerArea*>(hit) != nullptr;
            const bool onButton = hit->GetEntity().GetComponent<hw::Button>() != nullptr;
            EXPECT_TRUE(onField || onButton) << w.x << "," << w.y << ": " << hit->GetEntity().Name();
        }
    }
}

// The layout lets the UI grow until a button of kSmallestButton canvas pixels is a
// fingertip wide: that holds only if no button of the game is smaller.
TEST_F(ScreenShapeTest, NoButtonOfTheGameIsSmallerThanTheLayoutCountsOn) {
    for (const char* scene : {"Menu", "GamePlay"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(g.Load(scene));
        int seen = 0;
        for (const auto& e : g.world().Entities()) {
            if (e->IsRemoved() || !e->GetComponent<hw::Button>()) continue;
            const hw::UiRect* r = e->GetComponent<hw::UiRect>();
            ASSERT_NE(r, nullptr) << e->Name();
            ++seen;
            EXPECT_GE(std::min(r->Size().x, r->Size().y), ScreenLayout::kSmallestButton)
                << e->Name();
        }
        EXPECT_GT(seen, 5);
    }
}

}  // namespace
}  // namespace game
