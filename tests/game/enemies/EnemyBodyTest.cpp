// The enemy body: hits, the HP bar, the helper's vision, the death sequence and
// the kill count, through real bullets, a real grenade and the battle controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/GameController.h"
#include "game/combat/Bullet.h"
#include "game/enemies/EnemyBody.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::BattleOptions;
using testing::EventLog;

// A still target (no Enemy behaviour) with a body of 100 hit points a little
// above its root, so that root and body positions differ; a stack of inactive
// player bullets right on the body; the helper's vision area far off to the left.
const char* kTargets = R"(
  { "name": "Target", "position": [2, 0],
    "children": [
      { "name": "Body", "tag": "Enemy", "layer": "Enemy", "position": [0, 0.3],
        "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [0.5, 0.7] } ],
        "behaviours": { "EnemyBody": { "hpBar": "../HPBar/Fill", "HP": 100, "coinNumber": 3, "scoreBonus": 120 } } },
      { "name": "HPBar", "position": [0, 0.8], "children": [ { "name": "Fill", "position": [-0.29, 0] } ] } ] },
  { "name": "Other", "position": [0, -1],
    "children": [
      { "name": "Body", "tag": "Enemy", "layer": "Enemy", "position": [0, 0.3],
        "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [0.5, 0.7] } ],
        "behaviours": { "EnemyBody": { "hpBar": "../Bar", "HP": 100 } } },
      { "name": "Bar" } ] },
  { "name": "Shots", "position": [2, 0.3], "children": [
      { "template": "templates/bullet_human.json", "name": "S0", "active": false },
      { "template": "templates/bullet_human.json", "name": "S1", "active": false },
      { "template": "templates/bullet_human.json", "name": "S2", "active": false },
      { "template": "templates/bullet_human.json", "name": "S3", "active": false },
      { "template": "templates/bullet_human.json", "name": "S4", "active": false },
      { "template": "templates/bullet_human.json", "name": "S5", "active": false },
      { "template": "templates/bullet_human.json", "name": "S6", "active": false } ] },
  { "name": "Vision", "tag": "Helper Vision", "layer": "HelperVision", "position": [-2, 1],
    "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [1, 1] },
                    { "type": "Rigidbody2D", "bodyType": "static" } ] },
  { "name": "Grenade Test", "tag": "Grenada", "layer": "Grenade", "position": [2, 0.3], "active": false,
    "components": [ { "type": "CircleCollider2D", "radius": 0.1 },
                    { "type": "Rigidbody2D", "gravityScale": 0 } ],
    "behaviours": { "Grenada": { "rg2D": ".", "horizontalForce": 0, "verticalForce": 0, "damage": 50 } } },
)";

class EnemyBodyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BattleOptions o;
        // Level 1 opens with its tutorial: no wave runs, the targets are alone.
        o.levels = {testing::LevelJson({{"NORMAL_ON_GROUND", 1, 1, 1}})};
        o.extraEntities = kTargets;
        g.WriteAsset("scenes/Body.json", testing::BattleSceneJson(o));
        ASSERT_TRUE(g.Load("Body"));
        root = g.Find("Target");
        body = g.Find("Target/Body")->GetBehaviour<EnemyBody>();
        fill = g.Find("Target/HPBar/Fill");
        gc = g.world().Get<GameController>();
        ASSERT_NE(gc, nullptr);
        g.Step();
    }
    // Fires shot `i` into the body and waits until it has been used up.
    void Hit(int i) {
        Entity* s = g.Find("Shots/S" + std::to_string(i));
        ASSERT_NE(s, nullptr);
        s->GetTransform().SetLocalPosition({0, 0, 0});
        s->SetActive(true);
        ASSERT_TRUE(g.RunUntil([&] { return !s->ActiveSelf(); }, 1));
    }
    float Bar() const { return fill->GetTransform().LocalScale().x; }

    hw::test::GameWorld g;
    Entity* root = nullptr;
    EnemyBody* body = nullptr;
    Entity* fill = nullptr;
    GameController* gc = nullptr;
};

TEST_F(EnemyBodyTest, TheBarShortensHitByHitAndTheFifthHitKills) {
    const float bars[] = {0.8f, 0.6f, 0.4f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        Hit(i);
        EXPECT_EQ(body->HitPoints(), 100 - 20 * (i + 1));
        EXPECT_FLOAT_EQ(Bar(), bars[i]);
        EXPECT_TRUE(root->ActiveSelf());
    }
    Hit(4);
    EXPECT_EQ(body->HitPoints(), 0);
    EXPECT_FLOAT_EQ(Bar(), 0);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(gc->TotalEnemiesDead(), 1);
}

TEST_F(EnemyBodyTest, DeathRaisesEffectCoinsScoreAndVisionLossThenCountsTheKillOnce) {
    for (int i = 0; i < 4; ++i) Hit(i);
    EventLog log(g.world());
    // The last two shots arrive together: one kills, the other is too late.
    g.Find("Shots/S4")->SetActive(true);
    g.Find("Shots/S5")->SetActive(true);
    ASSERT_TRUE(g.RunUntil([&] { return !root->ActiveSelf(); }, 1));
    g.RunFor(0.5f);

    const std::vector<std::pair<const char*, int>> want = {
        {"explode", 0}, {"coin", 0}, {"score", 0}, {"lost", 0}};
    ASSERT_EQ(log.order.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_STREQ(log.order[i].first, want[i].first);
        EXPECT_EQ(log.order[i].second, want[i].second)
            << "the kill was counted before " << want[i].first;
    }
    EXPECT_EQ(gc->TotalEnemiesDead(), 1);
    EXPECT_EQ(gc->EnemiesDead(), 1);
    EXPECT_LE(body->HitPoints(), 0);

    // The explosion at the body, the coins at the root.
    ASSERT_EQ(log.Count(Events::EXPLODE), 1);
    for (const auto& e : log.effects)
        if (e.kind == Events::EXPLODE) {
            EXPECT_FLOAT_EQ(e.at.x, 2);
            EXPECT_FLOAT_EQ(e.at.y, 0.3f);
        }
    ASSERT_EQ(log.coins.size(), 1u);
    EXPECT_EQ(log.coins[0].first, 3);
    EXPECT_FLOAT_EQ(log.coins[0].second.y, 0);
    EXPECT_EQ(log.scores, std::vector<float>{120});
    EXPECT_FLOAT_EQ(gc->Score(), 120);
    // It died unseen, and still leaves the helper's sight with its root.
    EXPECT_TRUE(log.detected.empty());
    EXPECT_EQ(log.lost, std::vector<Entity*>{root});
    // The "First Blood" medal is written at once.
    EXPECT_EQ(g.prefs.GetInt("First Blood", 0), 1);
}

TEST_F(EnemyBodyTest, TheHelperIsToldOncePerLifeAndAReusedEnemyStartsAfresh) {
    EventLog log(g.world());
    auto enterVision = [&] {
        root->GetTransform().SetPosition({-2, 0.7f, 0});
        g.RunFor(0.2f);
        root->GetTransform().SetPosition({2, 0, 0});
        g.RunFor(0.2f);
    };
    enterVision();
    enterVision();
    EXPECT_EQ(log.detected, std::vector<Entity*>{root});
    EXPECT_TRUE(body->IsDetected());

    for (int i = 0; i < 5; ++i) Hit(i);
    ASSERT_FALSE(root->ActiveSelf());

    // Taken again from its pool: full hit points, full bar, seen again, killable again.
    root->SetActive(true);
    EXPECT_EQ(body->HitPoints(), 100);
    EXPECT_FLOAT_EQ(Bar(), 1);
    EXPECT_FALSE(body->IsDetected());
    EXPECT_FALSE(body->IsDead());
    enterVision();
    EXPECT_EQ(log.detected.size(), 2u);
    for (int i = 0; i < 5; ++i) Hit(i);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(gc->TotalEnemiesDead(), 2);
}

TEST_F(EnemyBodyTest, AGrenadeDealsItsOwnDamageAndIsUsedUp) {
    Entity* grenade = g.Find("Grenade Test");
    grenade->SetActive(true);
    ASSERT_TRUE(g.RunUntil([&] { return !grenade->ActiveSelf(); }, 1));
    EXPECT_EQ(body->HitPoints(), 50);
    EXPECT_FLOAT_EQ(Bar(), 0.5f);
}

TEST_F(EnemyBodyTest, OneBulletDamagesOnlyOneOfTwoEnemiesStandingTogether) {
    g.Find("Other")->GetTransform().SetPosition({2, 0, 0});
    g.Step(3);
    auto* other = g.Find("Other/Body")->GetBehaviour<EnemyBody>();
    Hit(0);
    g.Step(3);
    EXPECT_EQ(body->HitPoints() + other->HitPoints(), 180);
}

TEST_F(EnemyBodyTest, AHitOfExactlyTheHitPointsLeftKills) {
    Bullet* big = g.Find("Shots/S0")->GetBehaviour<Bullet>();
    big->damage = 100;
    Hit(0);
    EXPECT_EQ(body->HitPoints(), 0);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(gc->TotalEnemiesDead(), 1);
}

}  // namespace
}  // namespace game
