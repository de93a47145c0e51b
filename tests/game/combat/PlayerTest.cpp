// The player's gunner: its upgrade levels, the firing gate across lifted
// fingers, aiming and the crosshair, and leaving the battle on a loss. Driven
// through the HUD's play field, as a player drives it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiRect.h"
#include "game/combat/Player.h"
#include "game/core/EventManager.h"
#include "tests/game/combat/PlayerSide.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

struct Gunner {
    // Level 4 has no tutorial: the battle starts at once.
    bool Start(int upgrade) {
        g.prefs.SetInt("PlayerUpgrade", upgrade);
        g.prefs.SetInt("Level", 4);
        g.WriteAsset("scenes/Play.json", testing::PlayerSideScene());
        if (!g.Load("Play")) return false;
        g.Step();
        player = g.Find("Gunner")->GetBehaviour<Player>();
        return player != nullptr;
    }
    // Bullets in flight or spent: every shot so far placed this many.
    std::size_t Placed() const { return player->BulletsList().size(); }
    int Active() const {
        int n = 0;
        for (Entity* b : player->BulletsList()) n += b->ActiveSelf();
        return n;
    }

    hw::test::GameWorld g;
    Player* player = nullptr;
};

class PlayerTest : public ::testing::Test, public Gunner {};

TEST_F(PlayerTest, UpgradeLevelsSetBulletsPerShotAndTheTimeBetweenShots) {
    struct Case {
        int level;
        int bullets;
        float fireRate;
    };
    const Case cases[] = {{0, 1, 0.5f},  {1, 1, 0.45f}, {3, 2, 0.4f},
                          {4, 2, 0.35f}, {5, 3, 0.35f}, {6, 3, 0.35f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Gunner t;
        ASSERT_TRUE(t.Start(c.level));
        t.g.PressAt({2, 1});
        t.g.Step();
        EXPECT_EQ(t.Active(), c.bullets) << "one shot at the press";
        const float first = t.g.Now();
        // The next shot comes when fireRate has passed, and not a frame sooner.
        ASSERT_TRUE(t.g.RunUntil([&] { return t.Active() > c.bullets; }, 2));
        EXPECT_EQ(t.Active(), 2 * c.bullets);
        EXPECT_GE(t.g.Now() - first, c.fireRate - 1e-4f);
        EXPECT_LT(t.g.Now() - first, c.fireRate + hw::test::GameWorld::kFrame);
    }
}

TEST_F(PlayerTest, LiftingAndPressingAgainDoesNotBeatTheFireRate) {
    ASSERT_TRUE(Start(0));
    g.PressAt({2, 1});
    g.Step();
    const float shot = g.Now();
    ASSERT_EQ(Placed(), 1u);
    g.RunFor(0.1f);
    g.Release();
    g.RunFor(0.1f);
    g.PressAt({2, 0});
    const bool early = g.RunUntil([&] { return Placed() > 1; }, 0.5f - (g.Now() - shot) - 0.02f);
    EXPECT_FALSE(early) << "a second shot before nextFire";
    ASSERT_TRUE(g.RunUntil([&] { return Placed() > 1; }, 0.1f));
    EXPECT_NEAR(g.Now() - shot, 0.5f, hw::test::GameWorld::kFrame);
}

TEST_F(PlayerTest, TheArmTurnsToTheFingerWhereTheCrosshairShows) {
    ASSERT_TRUE(Start(0));
    auto* crosshair = g.Find("Gunner/Crosshair")->GetComponent<hw::SpriteRenderer>();
    Entity* arm = g.Find("Gunner/Arm");
    EXPECT_FALSE(crosshair->Enabled());
    const struct { float x, y; } points[] = {{2, 1}, {-1, -2}, {0.5f, 2.5f}};
    g.PressAt({points[0].x, points[0].y});
    for (const auto& p : points) {
        g.MoveTo({p.x, p.y});
        g.Step();
        const Vec3 at = crosshair->GetEntity().GetTransform().Position();
        EXPECT_NEAR(at.x, p.x, 0.02f);
        EXPECT_NEAR(at.y, p.y, 0.02f);
        EXPECT_TRUE(crosshair->Enabled());
        const Vec3 shoulder = arm->GetTransform().Position();
        EXPECT_NEAR(arm->GetTransform().Rotation(),
                    std::atan2(at.y - shoulder.y, at.x - shoulder.x) * kRadToDeg, 0.05f);
    }
    g.Release();
    g.Step();
    EXPECT_FALSE(crosshair->Enabled());
}

TEST_F(PlayerTest, AQuickTapFiresOnceAndAimsWhereItWas) {
    // Down and up before one frame: no frame ever sees the finger down.
    struct Case {
        float x, y;
        hw::PointerId finger;
    };
    const Case cases[] = {{2, 1, hw::kMousePointer}, {-1, -2, 4}, {0.5f, 2.5f, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finger);
        Gunner t;
        ASSERT_TRUE(t.Start(0));
        hw::Input& in = *t.g.world().Get<hw::Input>();
        const Vec2 at = t.g.WorldToScreen({c.x, c.y});
        in.PointerDown(at, c.finger);
        in.PointerUp(at, c.finger);
        t.g.Step();
        EXPECT_EQ(t.Placed(), 1u) << "one shot";
        EXPECT_FALSE(t.player->TouchedOnScreen());
        const Vec3 shoulder = t.g.Find("Gunner/Arm")->GetTransform().Position();
        EXPECT_NEAR(t.g.Find("Gunner/Arm")->GetTransform().Rotation(),
                    std::atan2(c.y - shoulder.y, c.x - shoulder.x) * kRadToDeg, 0.05f);
        EXPECT_FALSE(t.g.Find("Gunner/Crosshair")->GetComponent<hw::SpriteRenderer>()->Enabled());
        const float next = t.player->NextFire();
        t.g.RunFor(1);
        EXPECT_EQ(t.player->NextFire(), next) << "a tap is one shot, not a held finger";
    }
}

TEST_F(PlayerTest, TheFingerOnTheFieldAimsAndFiresWhileAnotherPressesAButton) {
    ASSERT_TRUE(Start(0));
    constexpr hw::PointerId aim = 2, other = 5;
    const hw::Rect sound = g.Find("HUD/SoundBtn")->GetComponent<hw::UiRect>()->ScreenRect();
    const Vec2 button{sound.x + sound.w / 2, sound.y + sound.h / 2};
    const int soundWas = g.prefs.GetInt("Sound", 1);
    g.PressAt({2, 1}, aim);
    g.Step();
    // The other finger lands on the button, slides over the field and back, and lifts.
    g.PressAtScreen(button, other);
    g.Step();
    g.MoveTo({-2, -1}, other);
    g.Step();
    g.MoveToScreen(button, other);
    g.Step();
    g.Release(other);
    g.RunFor(0.3f);
    EXPECT_NE(g.prefs.GetInt("Sound", 1), soundWas) << "the button was pressed";
    EXPECT_TRUE(player->TouchedOnScreen());
    const Vec3 cross = g.Find("Gunner/Crosshair")->GetTransform().Position();
    EXPECT_NEAR(cross.x, 2, 0.02f);
    EXPECT_NEAR(cross.y, 1, 0.02f);
    // The aiming finger moves on and the gunner follows it, firing all along.
    g.MoveTo({1, 2}, aim);
    const float next = player->NextFire();
    g.RunFor(1.1f);
    EXPECT_GE(player->NextFire(), next + 2 * 0.5f - 1e-4f)
        << "two more shots: still firing after the other finger lifted";
    const Vec3 moved = g.Find("Gunner/Crosshair")->GetTransform().Position();
    EXPECT_NEAR(moved.x, 1, 0.02f);
    EXPECT_NEAR(moved.y, 2, 0.02f);
    g.Release(aim);
    g.Step();
    EXPECT_FALSE(player->TouchedOnScreen());
}

TEST_F(PlayerTest, TheLoseEventTakesTheGunnerOutForTheRestOfTheBattle) {
    ASSERT_TRUE(Start(0));
    Hub(g.world()).LoseLevel();
    EXPECT_FALSE(g.Find("Gunner")->ActiveSelf());
    g.PressAt({2, 1});
    g.RunFor(1);
    EXPECT_FALSE(player->TouchedOnScreen());
    EXPECT_EQ(Placed(), 0u);
}

}  // namespace
}  // namespace game
