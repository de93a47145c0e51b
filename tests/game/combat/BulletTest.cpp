// Bullets and rockets: flight, the first contact and what it raises, the
// rockets' return to their place, and the effects that switch themselves off.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Animator.h"
#include "game/combat/Bullet.h"
#include "game/combat/Disappear.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyBody.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::AnyPlaying;
using testing::EventLog;

// Camera, sounds, the real wall, a ground strip and whatever the test adds.
std::string Scene(const std::string& entities) {
    return R"({ "entities": [
  { "name": "Main Camera", "components": [ { "type": "Camera", "size": 3, "main": true } ] },
  { "template": "templates/sounds.json", "name": "Sounds" },
  { "template": "templates/wall.json", "name": "Wall" },
  { "name": "Ground", "tag": "Ground", "layer": "Ground", "position": [0, -2.8],
    "components": [ { "type": "BoxCollider2D", "size": [14, 0.4] },
                    { "type": "Rigidbody2D", "bodyType": "static" } ] },
)" + entities +
           R"(
  { "name": "End" }
] })";
}

// A still enemy that only takes hits: a root with a body and its bar.
std::string Dummy(const char* name, float x, float y, int hp) {
    return std::string(R"(  { "name": ")") + name + R"(", "position": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(],
    "children": [
      { "name": "Body", "tag": "Enemy", "layer": "Enemy",
        "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [0.5, 0.8] } ],
        "behaviours": { "EnemyBody": { "hpBar": "../Bar", "HP": )" +
           std::to_string(hp) + R"( } } },
      { "name": "Bar" } ] },
)";
}

class BulletTest : public ::testing::Test {
  protected:
    bool Load(const std::string& entities) {
        g.WriteAsset("scenes/Bullets.json", Scene(entities));
        return g.Load("Bullets");
    }
    Bullet* BulletAt(const char* path) {
        Entity* e = g.Find(path);
        return e ? e->GetBehaviour<Bullet>() : nullptr;
    }
    SoundManager* Sounds() { return g.world().Get<SoundManager>(); }
    hw::test::GameWorld g;
};

TEST_F(BulletTest, FliesStraightAlongItsOwnAxisAtItsSpeed) {
    ASSERT_TRUE(Load(
        R"(  { "template": "templates/bullet_human.json", "name": "B", "position": [0, 0], "rotation": 30 },)"));
    Entity* b = g.Find("B");
    g.Step(15);  // its first frame and first flight step come in the first frame
    const Vec3 at = b->GetTransform().Position();
    EXPECT_NEAR(at.x, 12 * 0.25f * 0.8660254f, 1e-3);
    EXPECT_NEAR(at.y, 12 * 0.25f * 0.5f, 1e-3);
    EXPECT_TRUE(b->ActiveSelf());
}

TEST_F(BulletTest, FirstContactRaisesTheEffectTheWallHitAndTheSoundOfItsKind) {
    struct Case {
        const char* name;
        const char* bullet;
        Vec2 at;
        float rotation;
        Events effect;
        int wallDamage;  // 0: none
        bool explosionSound;
    };
    const Case cases[] = {
        {"enemy bullet on the wall",
         "bullet_enemy",
         {-3.6f, 0},
         180,
         Events::ENEMY_BULLET_COLLIDE,
         2,
         false},
        {"enemy bullet on the ground",
         "bullet_enemy",
         {0, -2.8f},
         180,
         Events::ENEMY_BULLET_COLLIDE,
         0,
         false},
        {"enemy rocket on the wall", "rocket_enemy", {-3.6f, 0}, 180, Events::EXPLODE, 4, true},
        {"enemy rocket on the ground", "rocket_enemy", {0, -2.8f}, 180, Events::EXPLODE, 0, true},
        {"human bullet on an enemy",
         "bullet_human",
         {2, 0.5f},
         0,
         Events::HUMAN_BULLET_COLLIDE,
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hw::test::GameWorld fresh;
        fresh.WriteAsset("scenes/Bullets.json",
                         Scene(Dummy("Enemy", 2, 0.5f, 1000) + R"(  { "template": "templates/)" +
                               c.bullet + R"(.json", "name": "B", "position": [)" +
                               std::to_string(c.at.x) + ", " + std::to_string(c.at.y) +
                               R"(], "rotation": )" + std::to_string(c.rotation) + " },"));
        ASSERT_TRUE(fresh.Load("Bullets"));
        EventLog log(fresh.world());
        Entity* b = fresh.Find("B");
        ASSERT_TRUE(fresh.RunUntil([&] { return !b->ActiveSelf(); }, 1));
        ASSERT_EQ(log.effects.size(), 1u);
        EXPECT_EQ(log.effects[0].kind, c.effect);
        if (c.wallDamage)
            EXPECT_EQ(log.wallHits, std::vector<int>{c.wallDamage});
        else
            EXPECT_TRUE(log.wallHits.empty());
        SoundManager* sm = fresh.world().Get<SoundManager>();
        ASSERT_NE(sm, nullptr);
        EXPECT_EQ(AnyPlaying(sm->explosionAS), c.explosionSound);
        EXPECT_EQ(AnyPlaying(sm->impactAS), !c.explosionSound);
        EXPECT_FALSE(b->GetBehaviour<Bullet>()->IsCollide());
    }
}

TEST_F(BulletTest, TwoContactsInOneStepCountOnce) {
    // Two wall colliders over the same spot: both contacts come in one step.
    ASSERT_TRUE(Load(R"(
  { "name": "Wall2", "tag": "Human Wall", "layer": "Wall", "position": [1, 1],
    "components": [ { "type": "BoxCollider2D", "size": [1, 1] }, { "type": "Rigidbody2D", "bodyType": "static" } ] },
  { "name": "Wall3", "tag": "Human Wall", "layer": "Wall", "position": [1.1, 1],
    "components": [ { "type": "BoxCollider2D", "size": [1, 1] }, { "type": "Rigidbody2D", "bodyType": "static" } ] },
  { "template": "templates/bullet_enemy.json", "name": "B", "position": [1, 1], "rotation": 180 },)"));
    EventLog log(g.world());
    Entity* b = g.Find("B");
    ASSERT_TRUE(g.RunUntil([&] { return !b->ActiveSelf(); }, 1));
    g.Step(10);
    EXPECT_EQ(log.effects.size(), 1u);
    EXPECT_EQ(log.wallHits, std::vector<int>{2});
}

TEST_F(BulletTest, ABulletLeavingTheViewSwitchesOffWithoutEffectWhereItLeft) {
    ASSERT_TRUE(Load(
        R"(  { "template": "templates/bullet_human.json", "name": "B", "position": [4.5, 0] },)"));
    EventLog log(g.world());
    Entity* b = g.Find("B");
    ASSERT_TRUE(g.RunUntil([&] { return !b->ActiveSelf(); }, 1));
    EXPECT_TRUE(log.effects.empty());
    EXPECT_GT(b->GetTransform().Position().x, 5.0f);
    g.Step(10);
    EXPECT_GT(b->GetTransform().Position().x, 5.0f);
}

TEST_F(BulletTest, OnlyRocketsTakeTheExtraDamage) {
    ASSERT_TRUE(Load(R"(
  { "template": "templates/bullet_human.json", "name": "HB", "active": false },
  { "template": "templates/rocket_human.json", "name": "HR", "active": false },
  { "template": "templates/bullet_enemy.json", "name": "EB", "active": false },
  { "template": "templates/rocket_enemy.json", "name": "ER", "active": false },)"));
    struct Case {
        const char* path;
        int added;
    };
    for (const Case& c : {Case{"HB", 0}, Case{"HR", 200}, Case{"EB", 0}, Case{"ER", 0}}) {
        Bullet* b = BulletAt(c.path);
        ASSERT_NE(b, nullptr) << c.path;
        const int before = b->damage;
        b->IncreaseDamage();
        EXPECT_EQ(b->damage, before + c.added) << c.path;
    }
}

// A rocket of the missile rain in its group, aimed at an enemy to its right.
const char* kRocketInGroup = R"(
  { "name": "Group", "position": [1, 1],
    "children": [ { "template": "templates/rocket_human.json", "name": "Rocket", "active": false,
                    "position": [0.5, 0], "rotation": 0 } ] },)";

TEST_F(BulletTest, ARocketStoppedByAnEnemyExplodesOnceAndGoesBackToItsPlaceAndDamage) {
    ASSERT_TRUE(Load(Dummy("Enemy", 3, 1, 1000) + kRocketInGroup));
    Entity* rocket = g.Find("Group/Rocket");
    Bullet* b = rocket->GetBehaviour<Bullet>();
    auto* body = g.Find("Enemy/Body")->GetBehaviour<EnemyBody>();
    g.Step();

    // Raised before its very first activation: the first frame records 260.
    b->IncreaseDamage();
    int hp = 1000;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) b->IncreaseDamage();  // on top of the recorded 260
        const int hit = b->damage;
        EventLog log(g.world());
        rocket->SetActive(true);
        ASSERT_TRUE(g.RunUntil([&] { return !rocket->ActiveSelf(); }, 1));
        hp -= hit;
        EXPECT_EQ(body->HitPoints(), hp);
        EXPECT_EQ(log.Count(Events::EXPLODE), 1);
        EXPECT_EQ(log.effects.size(), 1u);
        const Vec3 local = rocket->GetTransform().LocalPosition();
        EXPECT_FLOAT_EQ(local.x, 0.5f);
        EXPECT_FLOAT_EQ(local.y, 0);
        EXPECT_EQ(b->damage, 260);
        EXPECT_EQ(b->OriginalDamage(), 260);
    }
    EXPECT_EQ(hp, 1000 - 260 - 460);
}

TEST_F(BulletTest, ARocketLeavingTheViewExplodesWhereItLeftAndGoesBack) {
    ASSERT_TRUE(Load(R"(
  { "name": "Group", "position": [0, 2],
    "children": [ { "template": "templates/rocket_human.json", "name": "Rocket", "active": false,
                    "position": [0.5, 0], "rotation": 90 } ] },)"));
    Entity* rocket = g.Find("Group/Rocket");
    g.Step();
    EventLog log(g.world());
    rocket->SetActive(true);
    ASSERT_TRUE(g.RunUntil([&] { return !rocket->ActiveSelf(); }, 2));
    ASSERT_EQ(log.effects.size(), 1u);
    EXPECT_EQ(log.effects[0].kind, Events::EXPLODE);
    EXPECT_GT(log.effects[0].at.y, 3.0f);
    EXPECT_NEAR(log.effects[0].at.x, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(rocket->GetTransform().LocalPosition().y, 0);
    EXPECT_FLOAT_EQ(rocket->GetTransform().Position().y, 2);
}

TEST_F(BulletTest, EffectsPlayTheirClipAndSwitchThemselvesOff) {
    struct Case {
        const char* name;
        float lastFrameAt;  // seconds: the frame that calls TurnOff
    };
    const Case cases[] = {{"fx_human_bullet_collide", 3 / 16.0f},
                          {"fx_enemy_bullet_collide", 3 / 16.0f},
                          {"fx_explosion", 7 / 16.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hw::test::GameWorld fresh;
        fresh.WriteAsset("scenes/Fx.json", Scene(std::string(R"(  { "template": "templates/)") +
                                                 c.name + R"(.json", "name": "Fx" },)"));
        ASSERT_TRUE(fresh.Load("Fx"));
        Entity* fx = fresh.Find("Fx");
        ASSERT_NE(fx->GetBehaviour<Disappear>(), nullptr);
        fresh.RunFor(c.lastFrameAt - 0.05f);
        EXPECT_TRUE(fx->ActiveSelf());
        fresh.RunFor(0.1f);
        EXPECT_FALSE(fx->ActiveSelf());
        // Taken again from a pool, it plays again from its first frame.
        fx->SetActive(true);
        fresh.Step();
        EXPECT_TRUE(fx->ActiveSelf());
        EXPECT_EQ(fx->GetComponent<hw::Animator>()->CurrentFrame(), 0);
    }
}

}  // namespace
}  // namespace game
