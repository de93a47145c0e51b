// The carrier ship: where it appears, when its waves drop their mini enemies
// and hide the gate, the lose event halting a wave, its own pool of mini
// enemies, and a level that is not won while a dropped mini enemy lives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/GameController.h"
#include "game/core/EventManager.h"
#include "game/enemies/EnemyShip.h"
#include "game/enemies/MiniEnemy.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

constexpr float kFrame = hw::test::GameWorld::kFrame;

struct ShipValues {
    int enemyPerSpawn = 1;
    float spawnRate = 1;
    float waveRate = 2.5f;
    float timeToMove = 5;
    int hp = 600;
};

// A ship 1.5 units wide that flies to (2, 2); its spawn point hangs 0.6 below it.
std::string ShipTemplate(const ShipValues& v) {
    return R"({ "name": "Ship", "tag": "Enemy",
  "components": [ { "type": "SpriteRenderer", "sprite": "sprites/enemy_carrier.svg", "size": [1.5, 0.675] } ],
  "behaviours": { "EnemyShip": { "miniEnemyTemplate": "templates/mini.json", "gate": "Gate",
      "spawnEnemyPoint": "SpawnPoint", "enemyPerSpawn": )" +
           std::to_string(v.enemyPerSpawn) + R"(, "spawnRate": )" + std::to_string(v.spawnRate) +
           R"(, "waveRate": )" + std::to_string(v.waveRate) + R"(, "spriteRender": ".",
      "pointsAppear_AxisY": [2], "destinationPoints_AxisX": [2], "timeToMove": )" +
           std::to_string(v.timeToMove) + R"( } },
  "children": [
    { "name": "Gate", "active": false, "position": [0, -0.36] },
    { "name": "SpawnPoint", "position": [0, -0.6] },
    { "name": "Body", "tag": "Enemy", "layer": "Enemy",
      "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [1.4, 0.6] } ],
      "behaviours": { "EnemyBody": { "hpBar": "../Bar", "HP": )" +
           std::to_string(v.hp) + R"( } } },
    { "name": "Bar" } ] })";
}

// A mini enemy that takes `fall` seconds to land at y = -1.8 and 1 s to run to x = 0.
std::string MiniTemplate(float fall) {
    return R"({ "name": "Mini", "tag": "Enemy",
  "components": [ { "type": "SpriteRenderer", "sprite": "sprites/enemy_para.svg" } ],
  "behaviours": { "MiniEnemy": { "bulletTemplate": "templates/bullet_enemy.json",
      "spawnBulletPoint": "Arm/SpawnPoint", "startPointToRun_AxisY": [-1.8],
      "destinationPoint_AxisX": [0], "timeToFall": )" +
           std::to_string(fall) + R"(, "timeToMove": 1, "armSpr": "Arm", "armAnim": "Arm" } },
  "children": [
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

const char* kShots = R"(
  { "name": "Shots", "children": [
      { "template": "templates/bullet_human.json", "name": "S0", "active": false },
      { "template": "templates/bullet_human.json", "name": "S1", "active": false } ] },
)";

// The battle scene with the ship inactive like a fresh pool clone (Level 1 opens
// with its tutorial, so no wave runs), or, with `level4`, taken from the
// controller's own pool by a level that sends one ship.
struct ShipBattle {
    ShipBattle(const ShipValues& v, float fall, bool level4 = false) {
        testing::BattleOptions o;
        const std::string one = testing::LevelJson({{"NORMAL_ON_GROUND", 1, 1, 1}});
        if (level4) {
            o.levels = {one, one, one, testing::LevelJson({{"SHIP", 0.1f, 1, 0}}), one};
            o.ship = "templates/ship.json";
            g.prefs.SetInt("Level", 4);
            o.extraEntities = kShots;
        } else {
            o.levels = {one};
            o.extraEntities =
                std::string(
                    R"({ "template": "templates/ship.json", "name": "Ship", "active": false },)") +
                kShots;
        }
        g.WriteAsset("templates/ship.json", ShipTemplate(v));
        g.WriteAsset("templates/mini.json", MiniTemplate(fall));
        g.WriteAsset("scenes/Ship.json", testing::BattleSceneJson(o));
        loaded = g.Load("Ship");
        if (!loaded) return;
        gc = g.world().Get<GameController>();
        g.Step();
        if (level4) {
            g.RunUntil([&] { return !gc->PoolList(EnemyType::SHIP).empty(); }, 1);
            if (gc->PoolList(EnemyType::SHIP).empty()) return;
            entity = gc->PoolList(EnemyType::SHIP)[0];
        } else {
            entity = g.Find("Ship");
        }
        ship = entity->GetBehaviour<EnemyShip>();
        gate = entity->FindPath("Gate");
        spawnPoint = entity->FindPath("SpawnPoint");
    }
    void Spawn() {
        ship->GetBoundCamera();
        entity->SetActive(true);
    }
    // Fires shot `i` at `target`'s body and waits until the shot is used up.
    bool Hit(int i, Entity* target) {
        Entity* s = g.Find("Shots/S" + std::to_string(i));
        s->GetTransform().SetPosition(target->FindPath("Body")->GetTransform().Position());
        s->SetActive(true);
        return g.RunUntil([&] { return !s->ActiveSelf(); }, 1);
    }

    hw::test::GameWorld g;
    bool loaded = false;
    GameController* gc = nullptr;
    Entity* entity = nullptr;
    EnemyShip* ship = nullptr;
    Entity* gate = nullptr;
    Entity* spawnPoint = nullptr;
};

TEST(EnemyShipTest, AppearsHalfItsWidthBeyondTheRightEdge) {
    ShipBattle b({}, 5);
    ASSERT_TRUE(b.loaded);
    b.Spawn();
    // 800 x 480 at size 3 around x = 0, and a hull 1.5 wide: -5 + 10 + 0.75.
    EXPECT_NEAR(b.ship->StartPointAxisX(), 5.75f, 1e-4);
    EXPECT_EQ(b.entity->GetTransform().Position(), (Vec3{b.ship->StartPointAxisX(), 2, 0}));
}

TEST(EnemyShipTest, DropsItsWavesAtTheirTimesAndHidesTheGateAfterEach) {
    struct Case {
        ShipValues values;
        std::vector<float> drops, gateHidden;
    };
    // Arriving at 20: with the defaults one drop per wave and 3.5 s between waves;
    // three per wave 0.5 s apart, the gate hidden 1.5 s after a wave opened.
    const Case cases[] = {
        {{}, {20, 23.5f, 27}, {21, 24.5f}},
        {{3, 0.5f, 2.5f, 5, 600}, {20, 20.5f, 21, 24, 24.5f, 25}, {21.5f, 25.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.enemyPerSpawn);
        ShipBattle b(c.values, 5);
        ASSERT_TRUE(b.loaded);
        b.g.RunUntil([&] { return b.g.Now() >= 15 - 1e-4f; }, 16);
        b.Spawn();
        std::vector<float> drops, hidden;
        int total = b.gc->TotalEnemies();
        bool open = b.gate->ActiveSelf();
        while (b.g.Now() < 27.2f) {
            b.g.Step();
            for (; total < b.gc->TotalEnemies(); ++total) drops.push_back(b.g.Now());
            if (open && !b.gate->ActiveSelf()) hidden.push_back(b.g.Now());
            open = b.gate->ActiveSelf();
            if (b.ship->IsMoving()) {
                EXPECT_FALSE(open);
            }
        }
        // Each on the first frame at or after its time.
        auto expectTimes = [](const std::vector<float>& got, const std::vector<float>& want) {
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_GE(got[i], want[i] - 1e-3f) << i;
                EXPECT_LT(got[i], want[i] + 2 * kFrame) << i;
            }
        };
        expectTimes(drops, c.drops);
        expectTimes(hidden, c.gateHidden);
        // Every drop so far made a new mini enemy in the ship's own pool, at the scene root.
        EXPECT_EQ(b.ship->MiniEnemiesList().size(), c.drops.size());
        ASSERT_NE(b.ship->MiniEnemyPool(), nullptr);
        EXPECT_EQ(b.ship->MiniEnemyPool()->Name(), "Ship mini enemies Pool");
        EXPECT_EQ(b.ship->MiniEnemyPool()->Parent(), nullptr);
    }
}

TEST(EnemyShipTest, AfterTheLoseEventNothingMoreIsDroppedNotEvenTheRestOfAWave) {
    ShipBattle b({3, 0.5f, 2.5f, 1, 600}, 5);
    ASSERT_TRUE(b.loaded);
    b.Spawn();
    ASSERT_TRUE(b.g.RunUntil([&] { return b.gc->TotalEnemies() == 1; }, 2));
    Entity* mini = b.ship->MiniEnemiesList().at(0);
    b.g.RunFor(0.2f);
    Hub(b.g.world()).LoseLevel();
    const Vec3 inTheAir = mini->GetTransform().Position();
    b.g.RunFor(6);
    EXPECT_EQ(b.gc->TotalEnemies(), 1);
    EXPECT_EQ(b.ship->MiniEnemiesList().size(), 1u);
    EXPECT_FALSE(b.ship->CanSpawn());
    EXPECT_EQ(mini->GetTransform().Position(), inTheAir);
    EXPECT_TRUE(mini->GetBehaviour<MiniEnemy>()->IsFalling());
}

TEST(EnemyShipTest, AMiniEnemyDroppedAgainStartsAtTheSpawnPointAndCountsAgain) {
    // A wave every 2 s; the mini enemy lands after 0.5 s and is shot before the next.
    ShipBattle b({1, 1, 1, 1, 600}, 0.5f);
    ASSERT_TRUE(b.loaded);
    b.Spawn();
    ASSERT_TRUE(b.g.RunUntil([&] { return b.gc->TotalEnemies() == 1; }, 2));
    Entity* mini = b.ship->MiniEnemiesList().at(0);
    b.g.RunFor(0.7f);
    ASSERT_TRUE(b.Hit(0, mini));
    ASSERT_FALSE(mini->ActiveSelf());
    EXPECT_EQ(b.gc->TotalEnemiesDead(), 1);

    ASSERT_TRUE(b.g.RunUntil([&] { return b.gc->TotalEnemies() == 2; }, 3));
    EXPECT_TRUE(mini->ActiveSelf());
    EXPECT_EQ(b.ship->MiniEnemiesList().size(), 1u);
    // It fell from the spawn point: straight down from there to its landing height.
    const Vec3 spawn = b.spawnPoint->GetTransform().Position();
    auto* m = mini->GetBehaviour<MiniEnemy>();
    EXPECT_TRUE(m->IsFalling());
    EXPECT_EQ(m->EndPoint(), (Vec3{spawn.x, -1.8f, 0}));
    EXPECT_FLOAT_EQ(mini->GetTransform().Position().x, spawn.x);
}

TEST(EnemyShipTest, TheLevelIsNotWonWhileADroppedMiniEnemyLives) {
    ShipBattle b({1, 1, 50, 1, 20}, 1, /*level4=*/true);
    ASSERT_TRUE(b.loaded);
    ASSERT_NE(b.ship, nullptr);
    ASSERT_TRUE(b.g.RunUntil([&] { return b.gc->TotalEnemies() == 2; }, 3));
    ASSERT_FALSE(b.gc->IsSpawningEnemies());
    Entity* mini = b.ship->MiniEnemiesList().at(0);

    ASSERT_TRUE(b.Hit(0, b.entity));
    ASSERT_FALSE(b.entity->ActiveSelf());
    EXPECT_EQ(b.gc->TotalEnemiesDead(), 1);
    EXPECT_FALSE(b.gc->Win());
    // The mini enemy lives on after its ship: it lands, runs and fires.
    b.g.RunFor(2.5f);
    EXPECT_TRUE(mini->ActiveSelf());
    EXPECT_TRUE(mini->GetBehaviour<MiniEnemy>()->CanShoot());
    EXPECT_FALSE(b.gc->Win());
    EXPECT_EQ(b.g.prefs.GetInt("Level", 0), 4);

    ASSERT_TRUE(b.Hit(1, mini));
    EXPECT_EQ(b.gc->TotalEnemiesDead(), 2);
    EXPECT_TRUE(b.gc->Win());
    EXPECT_EQ(b.g.prefs.GetInt("Level", 0), 5);
}

}  // namespace
}  // namespace game
