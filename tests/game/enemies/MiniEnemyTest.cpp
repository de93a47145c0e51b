// The mini enemy on its own: the fall straight down or up to its landing
// height, the run at that height, the first shot on the frame the run ends,
// the enemy total raised by every activation, and its one firing sound.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/GameController.h"
#include "game/core/SoundManager.h"
#include "game/enemies/MiniEnemy.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::AnyPlaying;

std::string MiniTemplate(float landY, const char* bulletType) {
    return std::string(R"({ "name": "Mini", "tag": "Enemy",
  "components": [ { "type": "SpriteRenderer", "sprite": "sprites/enemy_para.svg" } ],
  "behaviours": { "MiniEnemy": { "bulletType": ")") +
           bulletType + R"(", "bulletTemplate": "templates/bullet_enemy.json",
      "spawnBulletPoint": "Arm/SpawnPoint", "startPointToRun_AxisY": [)" +
           std::to_string(landY) + R"(], "destinationPoint_AxisX": [-0.5], "timeToFall": 1,
      "timeToMove": 1, "armSpr": "Arm", "armAnim": "Arm", "parachute": "Chute" } },
  "children": [
    { "name": "Chute", "components": [ { "type": "SpriteRenderer", "sprite": "sprites/enemy_para_chute.svg" } ] },
    { "name": "Arm", "components": [
        { "type": "SpriteRenderer", "sprite": "sprites/enemy_para_arm.svg", "pivot": [1, 0.5] },
        { "type": "Animator", "parameters": ["Attack"],
          "clips": [ { "name": "Idle", "frames": ["sprites/enemy_para_arm.svg"] } ] } ],
      "children": [ { "name": "SpawnPoint", "position": [-0.32, 0], "rotation": 180 } ] },
    { "name": "Body", "tag": "Enemy", "layer": "Enemy",
      "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [0.32, 0.5] } ],
      "behaviours": { "EnemyBody": { "hpBar": "../Bar", "HP": 20 } } },
    { "name": "Bar" } ] })";
}

// One mini enemy waiting where a ship's spawn point would put it, at (1, 1.4).
struct MiniBattle {
    MiniBattle(float landY, const char* bulletType) {
        testing::BattleOptions o;
        o.levels = {testing::LevelJson({{"NORMAL_ON_GROUND", 1, 1, 1}})};
        o.extraEntities =
            R"({ "template": "templates/mini.json", "name": "Mini", "position": [1, 1.4], "active": false },)";
        g.WriteAsset("templates/mini.json", MiniTemplate(landY, bulletType));
        g.WriteAsset("scenes/Mini.json", testing::BattleSceneJson(o));
        loaded = g.Load("Mini");
        if (!loaded) return;
        entity = g.Find("Mini");
        mini = entity->GetBehaviour<MiniEnemy>();
        gc = g.world().Get<GameController>();
        g.Step();
    }
    hw::test::GameWorld g;
    bool loaded = false;
    Entity* entity = nullptr;
    MiniEnemy* mini = nullptr;
    GameController* gc = nullptr;
};

TEST(MiniEnemyTest, FallsToItsLandingHeightRunsToItsStopAndFiresOnTheFrameItArrives) {
    // Landing below the spawn point, and above it.
    for (const float landY : {-1.8f, 2.6f}) {
        SCOPED_TRACE(landY);
        MiniBattle b(landY, "bullet");
        ASSERT_TRUE(b.loaded);
        const int before = b.gc->TotalEnemies();
        b.entity->SetActive(true);
        EXPECT_EQ(b.gc->TotalEnemies(), before + 1);
        EXPECT_TRUE(b.g.Find("Mini/Chute")->ActiveSelf());

        bool landed = false;
        for (int frame = 0; frame < 200 && b.mini->IsMoving(); ++frame) {
            b.g.Step();
            const Vec3 at = b.entity->GetTransform().Position();
            if (b.mini->IsFalling()) {
                EXPECT_FLOAT_EQ(at.x, 1);  // straight down or up
            } else if (!landed) {
                landed = true;
                EXPECT_EQ(at, (Vec3{1, landY, 0}));
                EXPECT_FALSE(b.g.Find("Mini/Chute")->ActiveSelf());
            } else {
                EXPECT_FLOAT_EQ(at.y, landY);  // the run keeps its height
            }
            if (b.mini->IsMoving()) {
                EXPECT_TRUE(b.mini->BulletsList().empty());
            }
        }
        ASSERT_TRUE(landed);
        ASSERT_FALSE(b.mini->IsMoving());
        EXPECT_EQ(b.entity->GetTransform().Position(), (Vec3{-0.5f, landY, 0}));
        // The run's last frame is also the first shot's.
        EXPECT_TRUE(b.mini->CanShoot());
        ASSERT_EQ(b.mini->BulletsList().size(), 1u);
        EXPECT_TRUE(b.mini->BulletsList()[0]->ActiveSelf());
        EXPECT_EQ(b.mini->BulletsPool()->Name(), "Mini bullet pool");
    }
}

TEST(MiniEnemyTest, AlwaysPlaysTheBulletSoundEvenWhenItFiresRockets) {
    for (const char* kind : {"bullet", "rocket"}) {
        SCOPED_TRACE(kind);
        MiniBattle b(-1.8f, kind);
        ASSERT_TRUE(b.loaded);
        SoundManager* sm = b.g.world().Get<SoundManager>();
        ASSERT_NE(sm, nullptr);
        b.entity->SetActive(true);
        ASSERT_TRUE(b.g.RunUntil([&] { return !b.mini->BulletsList().empty(); }, 3));
        EXPECT_TRUE(AnyPlaying(sm->enemyShootBullet));
        EXPECT_FALSE(AnyPlaying(sm->enemyShootMissileAS));
    }
}

}  // namespace
}  // namespace game
