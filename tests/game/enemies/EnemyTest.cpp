// The shooting enemy: where it appears, the timed move, the first shot on
// arrival, its firing sound and arm, and the freeze when the battle is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/EventManager.h"
#include "game/core/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::AnyPlaying;

// An enemy with one height and one stopping point, so that its path is known.
std::string MoverTemplate(float timeToMove, const char* bulletType = "bullet",
                          const char* bullet = "bullet_enemy") {
    return std::string(R"({ "name": "Mover", "tag": "Enemy",
  "components": [ { "type": "SpriteRenderer", "sprite": "sprites/enemy_rifleman.svg", "size": [1.5, 1] } ],
  "behaviours": { "Enemy": { "bulletType": ")") +
           bulletType + R"(", "bulletTemplate": "templates/)" + bullet + R"(.json",
      "spawnBulletPoint": "Arm/SpawnPoint", "fireRate": 0.5, "spriteRender": ".",
      "pointsAppear_AxisY": [-1.5], "destinationPoints_AxisX": [1.0], "timeToMove": )" +
           std::to_string(timeToMove) + R"(, "armSpr": "Arm", "armAnim": "Arm" } },
  "children": [
    { "name": "Arm", "components": [
        { "type": "SpriteRenderer", "sprite": "sprites/enemy_rifleman_arm.svg", "pivot": [1, 0.5] },
        { "type": "Animator", "default": "Idle", "parameters": ["Attack"],
          "clips": [ { "name": "Idle", "frames": ["sprites/enemy_rifleman_arm.svg"] },
                     { "name": "Attack", "frames": ["sprites/enemy_rifleman_arm_fire.svg"] } ],
          "transitions": [ { "from": "Idle", "to": "Attack", "when": { "Attack": true } },
                           { "from": "*", "to": "Idle", "when": { "Attack": false } } ] } ],
      "children": [ { "name": "SpawnPoint", "position": [-0.45, 0], "rotation": 180 } ] } ] })";
}

class EnemyTest : public ::testing::Test {
  protected:
    // Loads camera, sounds and one inactive enemy from `tmpl`, like a fresh pool clone.
    void Load(const std::string& tmpl) {
        g.WriteAsset("scenes/Enemy.json", R"({ "entities": [
  { "name": "Main Camera", "components": [ { "type": "Camera", "size": 3, "main": true } ] },
  { "template": "templates/sounds.json", "name": "Sounds" },
  { "template": ")" + tmpl + R"(", "name": "E", "active": false }
] })");
        ASSERT_TRUE(g.Load("Enemy"));
        entity = g.Find("E");
        enemy = entity->GetBehaviour<Enemy>();
        ASSERT_NE(enemy, nullptr);
    }
    void Spawn() {
        enemy->GetBoundCamera();
        entity->SetActive(true);
    }
    bool Attacking() {
        auto* anim = g.Find("E/Arm")->GetComponent<hw::Animator>();
        return anim->GetBool(hw::Animator::Id("Attack"));
    }
    hw::test::GameWorld g;
    Entity* entity = nullptr;
    Enemy* enemy = nullptr;
};

TEST_F(EnemyTest, AppearsOneSpriteWidthBeyondTheRightEdgeAtACandidateHeight) {
    struct Case {
        const char* tmpl;
        float width;
        std::vector<float> heights, stops;
    };
    const Case cases[] = {
        {"templates/enemy_normal_ground.json",
         0.55f,
         {-1.95f, -1.75f, -1.55f, -1.4f},
         {-1.5f, -0.5f, 0.5f, 1.5f, 2.5f}},
        {"templates/enemy_big_ground.json", 0.85f, {-1.9f, -1.65f, -1.4f}, {0.5f, 1.5f, 2.5f}},
        {"templates/enemy_normal_air.json", 0.7f, {0.6f, 1.2f, 1.8f, 2.4f}, {1.5f, 2.5f, 3.5f}},
        {"templates/enemy_big_air.json", 1.1f, {1.2f, 1.8f, 2.4f}, {2, 3, 4}},
        // 800 x 480 at size 3: the left edge is at -5 and the view 10 wide.
        {"templates/mover.json", 1.5f, {-1.5f}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        hw::test::GameWorld fresh;
        fresh.WriteAsset("templates/mover.json", MoverTemplate(1));
        fresh.WriteAsset("scenes/Enemy.json", R"({ "entities": [
  { "name": "Main Camera", "components": [ { "type": "Camera", "size": 3, "main": true } ] },
  { "template": ")" + std::string(c.tmpl) + R"(", "name": "E", "active": false } ] })");
        ASSERT_TRUE(fresh.Load("Enemy"));
        Entity* e = fresh.Find("E");
        auto* en = e->GetBehaviour<Enemy>();
        en->GetBoundCamera();
        EXPECT_NEAR(en->StartPointAxisX(), 5 + c.width, 1e-4);
        for (int life = 0; life < 8; ++life) {
            e->SetActive(true);
            const Vec3 at = e->GetTransform().Position();
            EXPECT_FLOAT_EQ(at.x, en->StartPointAxisX());
            EXPECT_NE(std::find(c.heights.begin(), c.heights.end(), at.y), c.heights.end()) << at.y;
            EXPECT_NE(std::find(c.stops.begin(), c.stops.end(), en->EndPoint().x), c.stops.end());
            EXPECT_EQ(en->EndPoint().y, at.y);  // the move is horizontal
            EXPECT_TRUE(en->IsMoving());
            e->SetActive(false);
        }
    }
}

TEST_F(EnemyTest, MovesInTheGivenTimeAndShootsOnTheFrameItArrives) {
    g.WriteAsset("templates/mover.json", MoverTemplate(2));
    Load("templates/mover.json");
    g.RunUntil([&] { return g.Now() >= 10; }, 11);
    Spawn();
    const float t0 = g.Now();
    const Vec3 start = entity->GetTransform().Position();
    const Vec3 end = enemy->EndPoint();
    ASSERT_FLOAT_EQ(start.x, 6.5f);

    g.RunUntil([&] { return g.Now() - t0 >= 1 - 1e-4f; }, 2);
    EXPECT_NEAR(entity->GetTransform().Position().x, (start.x + end.x) / 2, 1e-3);
    EXPECT_TRUE(enemy->IsMoving());

    while ((g.Now() - t0) / 2 < 1) {
        EXPECT_TRUE(enemy->BulletsList().empty());
        g.Step();
    }
    EXPECT_FALSE(enemy->IsMoving());
    EXPECT_EQ(entity->GetTransform().Position(), end);
    // A new enemy's fire timer is 0: the first shot comes on the arrival frame.
    ASSERT_EQ(enemy->BulletsList().size(), 1u);
    EXPECT_TRUE(enemy->BulletsList()[0]->ActiveSelf());
    EXPECT_TRUE(Attacking());
    EXPECT_TRUE(enemy->BulletsPool()->Name() == "E bullet pool");
    EXPECT_EQ(enemy->BulletsPool()->Parent(), nullptr);
}

TEST_F(EnemyTest, TheLoseEventFreezesAMovingEnemyForGood) {
    g.WriteAsset("templates/mover.json", MoverTemplate(2));
    Load("templates/mover.json");
    g.Step();
    Spawn();
    g.RunFor(0.5f);
    Hub(g.world()).LoseLevel();
    const Vec3 frozen = entity->GetTransform().Position();
    g.RunFor(4);
    EXPECT_EQ(entity->GetTransform().Position(), frozen);
    EXPECT_LT(frozen.x, 6.5f);
    EXPECT_GT(frozen.x, 1.0f);
    EXPECT_FALSE(enemy->IsMoving());
    EXPECT_FALSE(enemy->CanShoot());
    EXPECT_TRUE(enemy->BulletsList().empty());
}

TEST_F(EnemyTest, TheLoseEventStopsAFiringEnemyWhileItsArmStillGoesIdle) {
    g.WriteAsset("templates/mover.json", MoverTemplate(0.5f));
    Load("templates/mover.json");
    g.Step();
    Spawn();
    ASSERT_TRUE(g.RunUntil([&] { return !enemy->BulletsList().empty(); }, 2));
    g.Step();
    ASSERT_TRUE(Attacking());
    Hub(g.world()).LoseLevel();
    g.RunFor(0.3f);
    EXPECT_FALSE(Attacking());  // the "StopAnim" already on its way still comes
    g.RunFor(3);
    EXPECT_EQ(enemy->BulletsList().size(), 1u);
    EXPECT_FALSE(enemy->CanShoot());
}

TEST_F(EnemyTest, KeepsFiringAtItsRateRoundedUpToWholeFrames) {
    g.WriteAsset("templates/mover.json", MoverTemplate(0.5f));
    Load("templates/mover.json");
    g.Step();
    Spawn();
    std::vector<float> shots;
    float seen = enemy->NextFire();
    for (int i = 0; i < 200; ++i) {
        g.Step();
        if (enemy->NextFire() != seen) {
            seen = enemy->NextFire();
            shots.push_back(g.Now());
        }
    }
    ASSERT_GE(shots.size(), 4u);
    for (std::size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i] - shots[i - 1], 0.5f - 1e-4f);
        EXPECT_LE(shots[i] - shots[i - 1], 0.5f + 1.0f / 60 + 1e-4f);
    }
}

TEST_F(EnemyTest, FiresWithTheSoundOfItsProjectile) {
    struct Case {
        const char* bulletType;
        const char* bullet;
        bool rocketSound;
    };
    for (const Case& c :
         {Case{"bullet", "bullet_enemy", false}, Case{"rocket", "rocket_enemy", true}}) {
        SCOPED_TRACE(c.bulletType);
        hw::test::GameWorld fresh;
        fresh.WriteAsset("templates/mover.json", MoverTemplate(0.3f, c.bulletType, c.bullet));
        fresh.WriteAsset("scenes/Enemy.json", R"({ "entities": [
  { "name": "Main Camera", "components": [ { "type": "Camera", "size": 3, "main": true } ] },
  { "template": "templates/sounds.json", "name": "Sounds" },
  { "template": "templates/mover.json", "name": "E" } ] })");
        ASSERT_TRUE(fresh.Load("Enemy"));
        auto* en = fresh.Find("E")->GetBehaviour<Enemy>();
        ASSERT_TRUE(fresh.RunUntil([&] { return !en->BulletsList().empty(); }, 2));
        SoundManager* sm = fresh.world().Get<SoundManager>();
        EXPECT_EQ(AnyPlaying(sm->enemyShootMissileAS), c.rocketSound);
        EXPECT_EQ(AnyPlaying(sm->enemyShootBullet), !c.rocketSound);
    }
}

TEST_F(EnemyTest, AnEnemySwitchedOffMidShotComesBackWithItsIdleArm) {
    g.WriteAsset("templates/mover.json", MoverTemplate(0.3f));
    Load("templates/mover.json");
    g.Step();
    Spawn();
    auto* arm = g.Find("E/Arm")->GetComponent<hw::SpriteRenderer>();
    ASSERT_TRUE(g.RunUntil([&] { return !enemy->BulletsList().empty(); }, 2));
    g.Step(2);
    ASSERT_EQ(arm->GetSprite()->Path(), "sprites/enemy_rifleman_arm_fire.svg");
    entity->SetActive(false);  // dies before its "StopAnim"
    EXPECT_EQ(arm->GetSprite()->Path(), "sprites/enemy_rifleman_arm.svg");
    g.RunFor(0.5f);
    Spawn();
    g.Step(3);
    EXPECT_TRUE(enemy->IsMoving());
    EXPECT_EQ(arm->GetSprite()->Path(), "sprites/enemy_rifleman_arm.svg");
    // Bullets already fired fly on: the pool is not part of the enemy.
    EXPECT_TRUE(enemy->BulletsPool()->ActiveInHierarchy());
}

}  // namespace
}  // namespace game
