// The helper gunner: whom it fires at and for how long, the upgrade table, the
// win that stops it, the lose event that takes it away, and the vision area
// of its template announcing real enemies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/battle/GameController.h"
#include "game/combat/Helper.h"
#include "game/core/EventManager.h"
#include "game/enemies/EnemyBoom.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

constexpr float kFrame = hw::test::GameWorld::kFrame;

// The game's helper, three still stand-ins for enemies, and a real bomber.
const char* kExtras = R"(
  { "template": "templates/helper.json", "name": "Gunner Helper" },
  { "name": "A", "position": [2, 1] },
  { "name": "B", "position": [1, -1.5] },
  { "name": "C", "position": [3, 0] },
  { "template": "templates/enemy_boom.json", "name": "Bomber", "active": false },
)";

struct HelperBattle {
    explicit HelperBattle(int upgrade = 0) {
        testing::BattleOptions o;
        // Level 1 opens with its tutorial, so no wave runs.
        o.levels = {testing::LevelJson({{"NORMAL_ON_GROUND", 1, 1, 1}}),
                    testing::LevelJson({{"NORMAL_ON_GROUND", 1, 1, 1}})};
        o.extraEntities = kExtras;
        g.prefs.SetInt("HelperUpgrade", upgrade);
        g.WriteAsset("scenes/Helper.json", testing::BattleSceneJson(o));
        loaded = g.Load("Helper");
        if (!loaded) return;
        entity = g.Find("Gunner Helper");
        helper = entity->GetBehaviour<Helper>();
        arm = g.Find("Gunner Helper/Arm");
        muzzle = g.Find("Gunner Helper/Arm/Muzzle");
        gc = g.world().Get<GameController>();
        g.Step();
    }
    // What the HUD does when the helper is unlocked.
    void Unlock() {
        entity->SetActive(true);
        g.Step();
    }
    void Seen(Entity* e) {
        Hub(g.world()).HelperEvent(Events::HELPER_DETECT_ENEMY, e);
    }
    void Gone(Entity* e) {
        Hub(g.world()).HelperEvent(Events::ENEMY_DISAPPEAR_AWAY_HELPER_VISION, e);
    }
    float AngleTo(Entity* target) {
        const Vec3 d = target->GetTransform().Position() - arm->GetTransform().Position();
        return std::atan2(d.y, d.x) * 57.29578f;
    }
    float ArmAngle() { return arm->GetTransform().Rotation(); }
    // Bullets standing on the muzzle: the ones placed by a shot this frame.
    std::vector<float> FreshShot() {
        std::vector<float> out;
        const Vec3 at = muzzle->GetTransform().Position();
        for (Entity* b : helper->BulletsList())
            if (b->ActiveSelf() && b->GetTransform().Position() == at)
                out.push_back(b->GetTransform().Rotation());
        return out;
    }

    hw::test::GameWorld g;
    bool loaded = false;
    Entity* entity = nullptr;
    Helper* helper = nullptr;
    Entity* arm = nullptr;
    Entity* muzzle = nullptr;
    GameController* gc = nullptr;
};

TEST(HelperTest, StartsHiddenInFrontOfTheWallBelowThePlayersGunner) {
    HelperBattle b;
    ASSERT_TRUE(b.loaded);
    EXPECT_FALSE(b.entity->ActiveSelf());
    const Vec3 at = b.entity->GetTransform().Position();
    EXPECT_GT(at.x, -3.4f);  // the wall's front
    EXPECT_LT(at.y, 1.2f);   // the player's gunner
    b.Unlock();
    EXPECT_EQ(b.helper->BulletsPool()->Name(), "Helper bullet pool");
    b.g.RunFor(1);
    EXPECT_TRUE(b.helper->BulletsList().empty());  // nobody in sight: no shot
}

TEST(HelperTest, FiresAtTheFirstAnnouncedEnemyUntilItIsGoneThenAtTheNext) {
    HelperBattle b;
    ASSERT_TRUE(b.loaded);
    b.Unlock();
    Entity *a = b.g.Find("A"), *bb = b.g.Find("B"), *c = b.g.Find("C");
    b.Seen(a);
    b.Seen(bb);
    b.g.Step();
    EXPECT_NEAR(b.ArmAngle(), b.AngleTo(a), 1e-3);
    ASSERT_EQ(b.FreshShot().size(), 1u);
    EXPECT_NEAR(b.FreshShot()[0], b.AngleTo(a), 1e-3);

    // Walking out of sight alive changes nothing: it stays the target.
    a->GetTransform().SetPosition({6, 2.5f, 0});
    b.g.RunFor(0.5f);
    EXPECT_NEAR(b.ArmAngle(), b.AngleTo(a), 1e-3);
    // Gone without ever having been announced: nothing changes either.
    b.Gone(c);
    b.g.Step();
    EXPECT_NEAR(b.ArmAngle(), b.AngleTo(a), 1e-3);
    EXPECT_EQ(b.helper->EnemiesInVision(), (std::vector<Entity*>{a, bb}));

    b.Gone(a);
    b.g.RunUntil([&] { return !b.FreshShot().empty(); }, 1);
    EXPECT_NEAR(b.ArmAngle(), b.AngleTo(bb), 1e-3);
    ASSERT_EQ(b.FreshShot().size(), 1u);
    EXPECT_NEAR(b.FreshShot()[0], b.AngleTo(bb), 1e-3);

    // Nobody left: the arm keeps its last aim and no shot follows.
    b.Gone(bb);
    const float last = b.ArmAngle();
    const float nextFire = b.helper->NextFire();
    b.g.RunFor(1);
    EXPECT_EQ(b.ArmAngle(), last);
    EXPECT_EQ(b.helper->NextFire(), nextFire);
}

TEST(HelperTest, AnEnemyAnnouncedBeforeTheHelpersFirstFrameIsNotForgotten) {
    HelperBattle b;
    ASSERT_TRUE(b.loaded);
    Entity* a = b.g.Find("A");
    b.entity->SetActive(true);
    b.Seen(a);  // in the same frame, before its first frame runs
    b.g.Step();
    EXPECT_EQ(b.helper->EnemiesInVision(), std::vector<Entity*>{a});
    EXPECT_NEAR(b.ArmAngle(), b.AngleTo(a), 1e-3);
}

TEST(HelperTest, OnceTheLevelIsWonItNeitherAimsNorFires) {
    HelperBattle b;
    ASSERT_TRUE(b.loaded);
    b.Unlock();
    Entity* a = b.g.Find("A");
    b.Seen(a);
    b.g.RunFor(0.6f);
    ASSERT_GT(b.helper->BulletsList().size(), 0u);
    b.gc->SetWin(true);
    const float aim = b.ArmAngle();
    const float nextFire = b.helper->NextFire();
    a->GetTransform().SetPosition({3, -1, 0});
    b.g.RunFor(1.5f);
    EXPECT_EQ(b.ArmAngle(), aim);
    EXPECT_EQ(b.helper->NextFire(), nextFire);
}

TEST(HelperTest, TheUpgradeLevelSetsBulletsPerShotAndTheFireRate) {
    struct Case {
        int level;
        int bullets;
        float fireRate;
    };
    // Never more than two bullets; levels 6 and up are level 5.
    const Case cases[] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {1, 1, 0.45f}, {2, 1, 0.4f}, {3, 2, 0.4f},
                          {4, 2, 0.35f}, {5, 2, 0.3f}, {6, 2, 0.3f},  {9, 2, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        HelperBattle b(c.level);
        ASSERT_TRUE(b.loaded);
        b.Unlock();
        EXPECT_EQ(b.helper->BulletNumberPerShoot(), c.bullets);
        EXPECT_NEAR(b.helper->FireRate(), c.fireRate, 1e-6);
    }
}

TEST(HelperTest, AtUpgradeFiveOrSixTwoBulletsFlyEitherSideOfTheAimEveryThreeTenths) {
    for (const int level : {5, 6}) {
        SCOPED_TRACE(level);
        HelperBattle b(level);
        ASSERT_TRUE(b.loaded);
        b.Unlock();
        Entity* a = b.g.Find("A");
        b.Seen(a);
        std::vector<float> shots;
        float nextFire = b.helper->NextFire();
        while (b.g.Now() < 3) {
            b.g.Step();
            if (b.helper->NextFire() == nextFire) continue;
            nextFire = b.helper->NextFire();
            shots.push_back(b.g.Now());
            // The template spreads neighbours 4 degrees apart: 2 either side of the aim.
            const std::vector<float> fan = b.FreshShot();
            ASSERT_EQ(fan.size(), 2u);
            EXPECT_NEAR(fan[0], b.AngleTo(a) + 2, 1e-3);
            EXPECT_NEAR(fan[1], b.AngleTo(a) - 2, 1e-3);
        }
        ASSERT_GE(shots.size(), 9u);
        for (std::size_t i = 1; i < shots.size(); ++i) {
            EXPECT_GE(shots[i] - shots[i - 1], 0.3f - 1e-4f);
            EXPECT_LE(shots[i] - shots[i - 1], 0.3f + kFrame + 1e-4f);  // at most a frame late
        }
    }
}

TEST(HelperTest, TheLoseEventTakesItAwayAndItHearsNoMoreAnnouncements) {
    HelperBattle b;
    ASSERT_TRUE(b.loaded);
    b.Unlock();
    Entity *a = b.g.Find("A"), *c = b.g.Find("C");
    b.Seen(a);
    b.g.Step();
    Hub(b.g.world()).LoseLevel();
    EXPECT_FALSE(b.entity->ActiveSelf());
    b.Seen(c);
    b.Gone(a);
    EXPECT_EQ(b.helper->EnemiesInVision(), std::vector<Entity*>{a});
}

TEST(HelperTest, ItsVisionAreaAnnouncesARealEnemyThatWalksIn) {
    HelperBattle b;
    ASSERT_TRUE(b.loaded);
    b.Unlock();
    Entity* bomber = b.g.Find("Bomber");
    bomber->GetBehaviour<EnemyBoom>()->GetBoundCamera();
    bomber->SetActive(true);
    b.g.RunFor(0.3f);
    EXPECT_TRUE(b.helper->EnemiesInVision().empty());  // still beyond the right edge
    ASSERT_TRUE(b.g.RunUntil([&] { return !b.helper->EnemiesInVision().empty(); }, 6));
    EXPECT_EQ(b.helper->EnemiesInVision(), std::vector<Entity*>{bomber});
    EXPECT_LT(bomber->GetTransform().Position().x, 4.5f);
    // It fires at it until the bomber is gone, one way or the other.
    ASSERT_TRUE(b.g.RunUntil([&] { return !bomber->ActiveSelf(); }, 8));
    EXPECT_GT(b.helper->BulletsList().size(), 0u);
    EXPECT_TRUE(b.helper->EnemiesInVision().empty());
}

}  // namespace
}  // namespace game
