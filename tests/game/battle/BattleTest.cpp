// Whole battles on a small level table of the real templates: one won by a
// gunner that shoots every enemy, one lost to enemies that break the wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/battle/GameController.h"
#include "game/core/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::BattleOptions;
using testing::LevelJson;

struct BattleRun {
    explicit BattleRun(const std::vector<testing::Wave>& level4, int wallHP, int killsWanted) {
        testing::RegisterTestBehaviours();
        BattleOptions o;
        for (int i = 1; i <= 5; ++i)
            o.levels.push_back(i == 4 ? LevelJson(level4)
                                      : LevelJson({{"NORMAL_ON_GROUND", 100, 1, 0}}));
        o.wallHP = wallHP;
        o.extraEntities = testing::TestGunnerJson(killsWanted);
        g.WriteAsset("scenes/Battle.json", testing::BattleSceneJson(o));
        g.prefs.SetInt("Level", 4);
        loaded = g.Load("Battle");
        gc = g.world().Get<GameController>();
    }
    hw::test::GameWorld g;
    GameController* gc = nullptr;
    bool loaded = false;
};

TEST(BattleTest, AGunnerThatKillsEveryEnemyWinsTheLevel) {
    BattleRun b({{"NORMAL_ON_GROUND", 1, 3, 1},
                 {"NORMAL_ON_AIR", 1, 2, 1},
                 {"BIG_ON_GROUND", 1, 1, 0},
                 {"BIG_ON_AIR", 1, 1, 0}},
                1000, -1);
    ASSERT_TRUE(b.loaded);
    ASSERT_TRUE(b.g.RunUntil([&] { return b.gc->Win(); }, 120))
        << b.gc->TotalEnemiesDead() << " dead of " << b.gc->TotalEnemies();
    EXPECT_EQ(b.gc->TotalEnemies(), 7);
    EXPECT_EQ(b.gc->TotalEnemiesDead(), 7);
    EXPECT_FALSE(b.gc->IsSpawningEnemies());
    EXPECT_GT(b.gc->WallHP(), 0);
    EXPECT_TRUE(testing::LiveEnemies(b.g.world()).empty());
    // The next level and the battle's score are stored at once; 3 riflemen,
    // 2 drones, a gunner and a gunship.
    EXPECT_EQ(b.g.prefs.GetInt("Level", -1), 5);
    const float score = 3 * 100 + 2 * 150 + 250 + 350;
    EXPECT_FLOAT_EQ(b.gc->Score(), score);
    EXPECT_FLOAT_EQ(b.g.prefs.GetFloat("Score", -1), score);
    EXPECT_EQ(b.g.prefs.GetInt("First Blood", 0), 1);
    EXPECT_TRUE(b.g.world().Get<SoundManager>()->winAS->IsPlaying());
    // Coins dropped: 3 x 2 + 2 x 2 + 4 + 5, all from one pool.
    EXPECT_GE(b.g.Find("Coin pack pool")->Children().size(), 1u);
    // What the battle earned is saved with the level.
    EXPECT_EQ(b.g.prefs.GetFloat("Coin", -1), b.gc->CurrentCoin());
    EXPECT_EQ(b.g.prefs.GetFloat("CoinsReached", -1), b.gc->CoinsReached());
    EXPECT_EQ(b.g.prefs.GetInt("EnemiesDead", -1), 7);
}

TEST(BattleTest, EnemiesThatBreakTheWallFreezeAndTheBattleIsLost) {
    BattleRun b({{"NORMAL_ON_GROUND", 0.5f, 8, 0.4f}}, 20, 1);
    ASSERT_TRUE(b.loaded);
    ASSERT_TRUE(b.g.RunUntil([&] { return b.gc->WallHP() == 0; }, 60));
    const int requested = b.gc->TotalEnemies();
    std::vector<Entity*> live = testing::LiveEnemies(b.g.world());
    ASSERT_FALSE(live.empty());
    std::vector<Vec3> where;
    for (Entity* e : live) {
        auto* en = e->GetBehaviour<Enemy>();
        EXPECT_FALSE(en->CanShoot());
        EXPECT_FALSE(en->IsMoving());
        where.push_back(e->GetTransform().Position());
    }
    SoundManager* sm = b.g.world().Get<SoundManager>();
    EXPECT_TRUE(sm->loseAS->IsPlaying());
    EXPECT_FALSE(sm->mainAS->IsPlaying());
    EXPECT_FALSE(b.gc->Win());

    b.g.RunFor(3);
    for (std::size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(live[i]->GetTransform().Position(), where[i]);
    EXPECT_EQ(b.gc->TotalEnemies(), requested);  // no more waves after the loss
    EXPECT_EQ(b.gc->WallHP(), 0);
    // Only the medal earned on the way is stored; the level and score stay.
    EXPECT_EQ(b.g.prefs.GetInt("First Blood", 0), 1);
    EXPECT_EQ(b.g.prefs.GetInt("Level", -1), 4);
    EXPECT_EQ(b.g.prefs.GetFloat("Score", -1), -1);
    EXPECT_EQ(b.g.prefs.GetFloat("Coin", -1), -1);
}

}  // namespace
}  // namespace game
