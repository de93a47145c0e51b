// The battle controller: level start and tutorials, wave timing, pools, the
// wall, the win, medals and the missile rain, on the real templates.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/GameController.h"
#include "game/combat/Bullet.h"
#include "game/core/EventManager.h"
#include "game/core/SoundManager.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::AnyPlaying;
using testing::BattleOptions;
using testing::LevelJson;
using testing::Wave;

// Inactive player bullets kept aside, to kill chosen enemies with one hit.
const char* kShots = R"(
  { "name": "Shots", "children": [
      { "template": "templates/bullet_human.json", "name": "S0", "active": false },
      { "template": "templates/bullet_human.json", "name": "S1", "active": false },
      { "template": "templates/bullet_human.json", "name": "S2", "active": false } ] },
)";

// One battle on the test scene.
struct Battle {
    // A table of `count` levels in which level `at` is `phases` and the others
    // hold one late rifleman; the store says level `saved`.
    bool Start(const std::vector<Wave>& phases, int saved = 4, int count = 5, int at = 4,
               int wallHP = 100) {
        BattleOptions o;
        for (int i = 1; i <= count; ++i)
            o.levels.push_back(i == at ? LevelJson(phases)
                                       : LevelJson({{"NORMAL_ON_GROUND", 100, 1, 0}}));
        o.wallHP = wallHP;
        o.extraEntities = kShots;
        g.WriteAsset("scenes/Battle.json", testing::BattleSceneJson(o));
        g.prefs.SetInt("Level", saved);
        if (!g.Load("Battle")) return false;
        gc = g.world().Get<GameController>();
        g.Step();  // the controller's first frame starts the battle
        startedAt = g.Now();
        return gc != nullptr;
    }
    // One hit that no enemy survives.
    void Kill(Entity* enemy) {
        Entity* body = enemy->FindPath("Body");
        ASSERT_NE(body, nullptr);
        Entity* shot = nullptr;
        for (Entity* s : g.Find("Shots")->Children())
            if (!s->ActiveSelf()) shot = s;
        ASSERT_NE(shot, nullptr);
        shot->GetBehaviour<Bullet>()->damage = 100000;
        shot->GetTransform().SetPosition(body->GetTransform().Position());
        shot->SetActive(true);
        ASSERT_TRUE(g.RunUntil([&] { return !enemy->ActiveSelf(); }, 1));
    }
    const std::vector<Entity*>& Pool(EnemyType t) { return gc->PoolList(t); }
    const char* WallPicture() {
        return g.Find("Wall")->GetComponent<hw::SpriteRenderer>()->GetSprite()->Path().c_str();
    }
    struct WallStep {
        int hit, hp;
        const char* picture;
    };
    // Hits the wall step by step, checking its hit points and picture after each hit.
    void HitWall(std::initializer_list<WallStep> steps) {
        for (const WallStep& s : steps) {
            Hub(g.world()).HumanIsAttacked(s.hit);
            EXPECT_EQ(gc->WallHP(), s.hp);
            EXPECT_STREQ(WallPicture(), s.picture) << "at " << s.hp;
        }
    }

    hw::test::GameWorld g;
    GameController* gc = nullptr;
    float startedAt = 0;
};

class GameControllerTest : public ::testing::Test, public Battle {};

TEST_F(GameControllerTest, WavesComeOnTimeAndTheLastEnemyEndsTheRoutineAtOnce) {
    ASSERT_TRUE(Start({{"BOOM", 2, 3, 1}, {"SHIP", 5, 1, 9}}));
    std::vector<float> requested;
    bool spawningAtLast = true;
    for (int i = 0; i < 15 * 60; ++i) {
        const int before = gc->TotalEnemies();
        g.Step();
        if (gc->TotalEnemies() != before) {
            requested.push_back(g.Now() - startedAt);
            spawningAtLast = gc->IsSpawningEnemies();
        }
    }
    const float want[] = {2, 3, 4, 9};
    ASSERT_EQ(requested.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_GE(requested[i], want[i] - 1e-4f) << i;
        EXPECT_LE(requested[i], want[i] + 1.0f / 60 + 1e-4f) << i;
    }
    EXPECT_FALSE(spawningAtLast);  // the 9 s rate is never waited
    EXPECT_EQ(Pool(EnemyType::BOOM).size(), 3u);
    EXPECT_EQ(Pool(EnemyType::SHIP).size(), 1u);
}

TEST_F(GameControllerTest, APauseDuringTheFirstDelayPostponesThePhase) {
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 2, 1, 0}}));
    g.RunFor(1);
    g.world().Clock().SetTimeScale(0);
    g.Step(90);
    EXPECT_EQ(gc->TotalEnemies(), 0);
    g.world().Clock().SetTimeScale(1);
    int frames = 0;
    while (gc->TotalEnemies() == 0 && frames < 600) {
        g.Step();
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);  // the second left of the delay
}

TEST_F(GameControllerTest, TutorialLevelsWaitForStartLevelAndOthersStartAtOnce) {
    struct Case {
        int level;
        bool tutorial;
    };
    const Case cases[] = {{1, true},  {2, true}, {3, true},  {4, false},
                          {5, false}, {6, true}, {10, true}, {11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Battle t;
        ASSERT_TRUE(t.Start({{"NORMAL_ON_GROUND", 0.5f, 1, 0}}, c.level, 11, c.level));
        t.g.RunFor(2);
        EXPECT_EQ(t.gc->TotalEnemies(), c.tutorial ? 0 : 1);
        EXPECT_EQ(t.gc->CurrentLevel(), c.level);
        if (!c.tutorial) continue;
        EXPECT_FALSE(t.gc->IsSpawningEnemies());
        t.gc->StartLevel();  // the player closed the tutorial
        t.g.RunFor(1);
        EXPECT_EQ(t.gc->TotalEnemies(), 1);
    }
}

TEST_F(GameControllerTest, ASavedLevelOutsideTheTableIsBroughtIntoIt) {
    struct Case {
        int saved, played;
    };
    for (const Case& c : {Case{0, 1}, Case{-7, 1}, Case{6, 5}, Case{1000, 5}, Case{5, 5}}) {
        SCOPED_TRACE(c.saved);
        Battle t;
        ASSERT_TRUE(t.Start({{"NORMAL_ON_GROUND", 0.5f, 1, 0}}, c.saved, 5, 5));
        EXPECT_EQ(t.gc->CurrentLevel(), c.played);
        t.g.RunFor(1);
        EXPECT_EQ(t.gc->TotalEnemies(), c.played == 5 ? 1 : 0);
    }
}

TEST_F(GameControllerTest, AFirstRequestClonesAndARequestAfterADeathReuses) {
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 0, 2, 0.5f}, {"NORMAL_ON_GROUND", 2, 1, 0}}));
    g.RunFor(0.6f);
    // Two requests with no death between: two clones, in the kind's own pool.
    const std::vector<Entity*> made = Pool(EnemyType::NORMAL_ON_GROUND);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(made[0]->Parent(), g.Find("Normal On Ground Pool"));
    EXPECT_TRUE(Pool(EnemyType::BIG_ON_GROUND).empty());

    Kill(made[0]);
    ASSERT_TRUE(g.RunUntil([&] { return gc->TotalEnemies() == 3; }, 5));
    EXPECT_EQ(Pool(EnemyType::NORMAL_ON_GROUND).size(), 2u);
    EXPECT_TRUE(made[0]->ActiveSelf());
    EXPECT_FLOAT_EQ(made[0]->GetTransform().Position().x, 5.55f);
}

TEST_F(GameControllerTest, CoinsAreReusedFirstAndAtLeastOneIsDropped) {
    ASSERT_TRUE(Start({}, 1));
    Entity* pool = g.Find("Coin pack pool");
    ASSERT_NE(pool, nullptr);
    auto coins = [&] { return pool->Children(); };
    auto freeAll = [&] {
        for (Entity* c : coins()) c->SetActive(false);
    };
    const Vec3 p{1, 2, 0};
    EventManager& hub = Hub(g.world());

    hub.SpawnCoinEvent(0, p);
    ASSERT_EQ(coins().size(), 1u);
    Entity* first = coins()[0];
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->GetTransform().Position(), p);

    freeAll();
    hub.SpawnCoinEvent(-1, {0, 0, 0});
    ASSERT_EQ(coins().size(), 1u);
    EXPECT_TRUE(first->ActiveSelf());

    freeAll();
    hub.SpawnCoinEvent(3, p);
    ASSERT_EQ(coins().size(), 3u);
    EXPECT_EQ(coins()[0], first);
    for (Entity* c : coins()) {
        EXPECT_TRUE(c->ActiveSelf());
        EXPECT_EQ(c->GetTransform().Position(), p);
    }
}

TEST_F(GameControllerTest, EffectsComeFromTheirPoolsAndOtherKindsPlaceNothing) {
    ASSERT_TRUE(Start({}, 1));
    EventManager& hub = Hub(g.world());
    Entity* pool = g.Find("Explosion Pool");
    hub.EffectEvent(Events::EXPLODE, {1, 1, 0});
    hub.EffectEvent(Events::EXPLODE, {2, 1, 0});  // the first is still busy
    ASSERT_EQ(pool->Children().size(), 2u);
    g.RunFor(1);  // both have played out
    EXPECT_FALSE(pool->Children()[0]->ActiveSelf());
    hub.EffectEvent(Events::EXPLODE, {3, -1, 0});
    ASSERT_EQ(pool->Children().size(), 2u);
    EXPECT_TRUE(pool->Children()[0]->ActiveSelf());
    EXPECT_EQ(pool->Children()[0]->GetTransform().Position(), (Vec3{3, -1, 0}));

    hub.EffectEvent(Events::LOSE, {0, 0, 0});
    hub.EffectEvent(Events::HUMAN_BULLET_COLLIDE, {0, 0, 0});
    hub.EffectEvent(Events::ENEMY_BULLET_COLLIDE, {0, 0, 0});
    EXPECT_EQ(g.Find("Human Bullet Collide Effect Pool")->Children().size(), 1u);
    EXPECT_EQ(g.Find("Enemy Bullet Collide Effect Pool")->Children().size(), 1u);
    EXPECT_EQ(pool->Children().size(), 2u);
}

TEST_F(GameControllerTest, TheWallChangesPictureByBandAndBreaksAtZero) {
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 30, 5, 1}}));
    EventManager& hub = Hub(g.world());
    HitWall({{35, 65, "sprites/wall_damaged1.svg"},
             {10, 55, "sprites/wall_damaged1.svg"},
             {30, 25, "sprites/wall_damaged2.svg"}});
    auto* anim = g.Find("Wall")->GetComponent<hw::Animation>();
    EXPECT_FALSE(anim->IsPlaying());
    hub.HumanIsAttacked(25);
    EXPECT_EQ(gc->WallHP(), 0);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_FALSE(gc->Win());
    SoundManager* sm = g.world().Get<SoundManager>();
    EXPECT_TRUE(sm->loseAS->IsPlaying());
    EXPECT_FALSE(sm->mainAS->IsPlaying());
    hub.HumanIsAttacked(10);
    EXPECT_EQ(gc->WallHP(), 0);
    g.RunFor(35);
    EXPECT_EQ(gc->TotalEnemies(), 0);
    EXPECT_STREQ(WallPicture(), "sprites/wall_break_4.svg");
}

TEST_F(GameControllerTest, AHitFrom66ToZeroSkipsTheDamagedPictures) {
    ASSERT_TRUE(Start({}, 1));
    EventManager& hub = Hub(g.world());
    hub.HumanIsAttacked(34);
    EXPECT_STREQ(WallPicture(), "sprites/wall_intact.svg");
    hub.HumanIsAttacked(66);
    EXPECT_EQ(gc->WallHP(), 0);
    EXPECT_STRNE(WallPicture(), "sprites/wall_damaged1.svg");
    EXPECT_STRNE(WallPicture(), "sprites/wall_damaged2.svg");
    EXPECT_TRUE(g.Find("Wall")->GetComponent<hw::Animation>()->IsPlaying());
}

// The pictures follow the share of the wall left, whatever its full hit points.
TEST_F(GameControllerTest, TheWallPicturesAreSharesOfItsFullHitPoints) {
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 30, 5, 1}}, 4, 5, 4, 200));
    HitWall({{60, 140, "sprites/wall_intact.svg"},
             {10, 130, "sprites/wall_damaged1.svg"},
             {69, 61, "sprites/wall_damaged1.svg"},
             {1, 60, "sprites/wall_damaged2.svg"},
             {59, 1, "sprites/wall_damaged2.svg"}});
}

TEST_F(GameControllerTest, NoWinWhileWavesAreStillToComeAndTheLastCountedDeathWins) {
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 0, 1, 0}, {"NORMAL_ON_GROUND", 3, 1, 0}}));
    g.RunFor(0.5f);
    Kill(Pool(EnemyType::NORMAL_ON_GROUND)[0]);
    EXPECT_EQ(gc->TotalEnemiesDead(), gc->TotalEnemies());
    EXPECT_TRUE(gc->IsSpawningEnemies());
    EXPECT_FALSE(gc->Win());
    EXPECT_EQ(g.prefs.GetInt("Level", -1), 4);  // as the test saved it

    ASSERT_TRUE(g.RunUntil([&] { return gc->TotalEnemies() == 2; }, 5));
    Kill(Pool(EnemyType::NORMAL_ON_GROUND)[0]);
    EXPECT_TRUE(gc->Win());
    EXPECT_EQ(g.prefs.GetInt("Level", -1), 5);
    EXPECT_FLOAT_EQ(g.prefs.GetFloat("Score", -1), 200);
    EXPECT_TRUE(g.world().Get<SoundManager>()->winAS->IsPlaying());
    // The coins and counters come with the level, not when the board is left.
    EXPECT_EQ(g.prefs.GetFloat("Coin", -1), 0);
    EXPECT_EQ(g.prefs.GetInt("EnemiesDead", -1), 2);
}

// A win is saved whole the moment it happens: a game closed or killed on the board keeps
// the battle's coins and counts. What still moves before the board is left (coins flying
// to the pile, a late missile rain) is saved as it moves; a lost battle saves none of it.
TEST_F(GameControllerTest, AWinSavesWhatTheBattleEarnedAtOnce) {
    struct Case {
        const char* name;
        int level;  // of five
        bool won;
        int nextLevel;  // saved after the battle
    };
    const Case cases[] = {
        {"a level won", 4, true, 5},
        {"the last level won", 5, true, 5},
        {"a level lost", 4, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Battle b;
        b.g.prefs.SetFloat("Coin", 40);
        b.g.prefs.SetFloat("CoinsReached", 100);
        b.g.prefs.SetInt("EnemiesDead", 10);
        b.g.prefs.SetInt("MissilesUsed", 3);
        b.g.prefs.SetInt("MissileUpgrade", 0);
        ASSERT_TRUE(b.Start({{"NORMAL_ON_GROUND", 0, 1, 0}}, c.level, 5, c.level));
        b.g.RunFor(0.5f);
        Hub(b.g.world()).PlayerGetCoin();
        b.gc->SpawnMissileRain();
        if (c.won) {
            b.Kill(b.Pool(EnemyType::NORMAL_ON_GROUND)[0]);
        } else {
            Hub(b.g.world()).HumanIsAttacked(1000);
        }
        // Read at once, before any board or button.
        EXPECT_EQ(b.g.prefs.GetInt("Level", -1), c.nextLevel);
        EXPECT_FLOAT_EQ(b.g.prefs.GetFloat("Coin", -1), c.won ? 42 : 40);
        EXPECT_FLOAT_EQ(b.g.prefs.GetFloat("CoinsReached", -1), c.won ? 102 : 100);
        EXPECT_EQ(b.g.prefs.GetInt("EnemiesDead", -1), c.won ? 11 : 10);
        EXPECT_EQ(b.g.prefs.GetInt("MissilesUsed", -1), c.won ? 3 + 3 * 3 : 3);

        // After the win, before the board is left.
        Hub(b.g.world()).PlayerGetCoin();
        b.gc->SpawnMissileRain();
        b.gc->CheckTotalEnemies();
        EXPECT_FLOAT_EQ(b.g.prefs.GetFloat("Coin", -1), c.won ? 44 : 40);
        EXPECT_FLOAT_EQ(b.g.prefs.GetFloat("CoinsReached", -1), c.won ? 104 : 100);
        EXPECT_EQ(b.g.prefs.GetInt("EnemiesDead", -1), c.won ? 12 : 10);
        EXPECT_EQ(b.g.prefs.GetInt("MissilesUsed", -1), c.won ? 3 + 6 * 3 : 3);
        // A death after the win is a kill, not a second win.
        EXPECT_EQ(b.g.prefs.GetInt("Level", -1), c.nextLevel);
        EXPECT_EQ(b.gc->CurrentLevel(), c.nextLevel);
    }
}

TEST_F(GameControllerTest, WinningTheLastLevelWritesNoLevelAndAwardsTheFinalMedal) {
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 0, 1, 0}}, 5, 5, 5));
    g.RunFor(0.5f);
    Kill(Pool(EnemyType::NORMAL_ON_GROUND)[0]);
    EXPECT_FALSE(gc->Win());
    EXPECT_EQ(g.prefs.GetInt("Level", -1), 5);
    EXPECT_EQ(g.prefs.GetFloat("Score", -1), -1);
    EXPECT_EQ(g.prefs.GetInt("Win all levels", 0), 1);
    EXPECT_TRUE(g.world().Get<SoundManager>()->winAS->IsPlaying());
}

TEST_F(GameControllerTest, AMedalIsWrittenOnceWhenEarned) {
    // A second apart, so that no shot meets two of them.
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 0, 3, 1}}));
    g.RunFor(2.2f);
    Kill(Pool(EnemyType::NORMAL_ON_GROUND)[0]);
    EXPECT_EQ(g.prefs.GetInt("First Blood", 0), 1);
    // Earned in this battle: a later death does not write it again.
    g.prefs.SetInt("First Blood", 2);
    Kill(Pool(EnemyType::NORMAL_ON_GROUND)[1]);
    EXPECT_EQ(g.prefs.GetInt("First Blood", 0), 2);
    EXPECT_EQ(gc->EnemiesDead(), 2);
}

TEST_F(GameControllerTest, TheKillTallyGoesOnFromTheSaveAndStopsAtTheTop) {
    struct Case {
        int saved;
        int after;
        bool hundred, threeHundred;
    };
    const Case cases[] = {
        {99, 100, true, false},
        {299, 300, true, true},
        // A damaged save: one more kill must not run the tally past the largest int.
        {INT_MAX, INT_MAX, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Battle t;
        t.g.prefs.SetInt("EnemiesDead", c.saved);
        ASSERT_TRUE(t.Start({}));
        t.gc->CheckTotalEnemies();
        EXPECT_EQ(t.gc->EnemiesDead(), c.after);
        EXPECT_EQ(t.g.prefs.GetInt("Destroy 100 enemies", 0), c.hundred ? 1 : 0);
        EXPECT_EQ(t.g.prefs.GetInt("Destroy 300 enemies", 0), c.threeHundred ? 1 : 0);
    }
}

TEST_F(GameControllerTest, TheMissileRainLaunchesTheGroupOfTheUpgradeAndCountsByStep) {
    struct Case {
        int upgrade;
        const char* group;
        const char* other;
        std::vector<int> usedAfterEachRain;
        std::vector<int> damageInEachRain;
        int damageBetweenRains;
        int saved = 0;  // the tally the store holds
    };
    const Case cases[] = {
        {0, "Rockets/Group3", "Rockets/Group5", {9, 18, 27, 30}, {60, 60, 60, 60}, 60},
        {3, "Rockets/Group5", "Rockets/Group3", {25, 30}, {60, 60}, 60},
        // The first raise comes before the rockets' first frame, which records
        // it as their own damage; later raises come on top of that.
        {6, "Rockets/Group5", "Rockets/Group3", {25, 30}, {260, 460}, 260},
        // A damaged tally just below the largest int stops there instead of running over.
        {0, "Rockets/Group3", "Rockets/Group5", {INT_MAX}, {60}, 60, INT_MAX - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upgrade);
        Battle t;
        t.g.prefs.SetInt("MissileUpgrade", c.upgrade);
        t.g.prefs.SetInt("MissilesUsed", c.saved);
        ASSERT_TRUE(t.Start({}, 1));
        Entity* group = t.g.Find(c.group);
        std::vector<Vec3> places;
        for (Entity* r : group->Children()) places.push_back(r->GetTransform().LocalPosition());
        for (std::size_t rain = 0; rain < c.usedAfterEachRain.size(); ++rain) {
            t.gc->SpawnMissileRain();
            EXPECT_EQ(t.gc->MissilesUsed(), c.usedAfterEachRain[rain]);
            for (Entity* r : group->Children()) {
                EXPECT_TRUE(r->ActiveSelf());
                EXPECT_EQ(r->GetBehaviour<Bullet>()->damage, c.damageInEachRain[rain]);
            }
            for (Entity* r : t.g.Find(c.other)->Children()) EXPECT_FALSE(r->ActiveSelf());
            // Nothing to hit: every rocket leaves the view, explodes and goes back.
            ASSERT_TRUE(t.g.RunUntil(
                [&] {
                    for (Entity* r : group->Children())
                        if (r->ActiveSelf()) return false;
                    return true;
                },
                5));
            for (std::size_t i = 0; i < places.size(); ++i) {
                Entity* r = group->Children()[i];
                EXPECT_EQ(r->GetBehaviour<Bullet>()->damage, c.damageBetweenRains);
                EXPECT_EQ(r->GetTransform().LocalPosition(), places[i]);
            }
        }
        EXPECT_EQ(t.g.prefs.GetInt("Launch 30 missiles", 0), 1);
        // No more counting once earned.
        t.gc->SpawnMissileRain();
        EXPECT_EQ(t.gc->MissilesUsed(), c.usedAfterEachRain.back());
    }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Once a battle is decided, the other outcome cannot follow: a shot still in
// flight when the last enemy dies does not break the wall, and an enemy killed
// after the wall broke does not win.
TEST_F(GameControllerTest, ABattleDecidedStaysDecided) {
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 0, 1, 0}}));
    g.RunFor(0.5f);
    Kill(Pool(EnemyType::NORMAL_ON_GROUND)[0]);
    ASSERT_TRUE(gc->Win());
    Hub(g.world()).HumanIsAttacked(1000);
    EXPECT_EQ(gc->WallHP(), 100);
    EXPECT_TRUE(gc->Win());
    EXPECT_EQ(g.prefs.GetInt("Level", -1), 5);
}

TEST_F(GameControllerTest, AnEnemyKilledAfterTheWallBrokeDoesNotWin) {
    ASSERT_TRUE(Start({{"NORMAL_ON_GROUND", 0, 1, 0}}));
    g.RunFor(0.5f);  // the only enemy is out: the waves have ended
    ASSERT_FALSE(gc->IsSpawningEnemies());
    Hub(g.world()).HumanIsAttacked(100);
    ASSERT_EQ(gc->WallHP(), 0);
    Kill(Pool(EnemyType::NORMAL_ON_GROUND)[0]);
    EXPECT_FALSE(gc->Win());
    EXPECT_EQ(g.prefs.GetInt("Level", -1), 4);
    EXPECT_EQ(g.prefs.GetFloat("Score", -1), -1);
}

}  // namespace
}  // namespace game
