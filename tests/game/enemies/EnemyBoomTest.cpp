// The bomber: the single blow at the wall, being shot down on the way, the
// freeze of the lose event and the new life a pool gives it, played against
// the real battle controller with real bullets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "game/battle/GameController.h"
#include "game/core/EventManager.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyBody.h"
#include "game/enemies/EnemyBoom.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::AnyPlaying;
using testing::EventLog;

// A bomber of 40 hit points that walks from the right edge to x = -2 in 2 s
// (or picks among the heights and stops given); `attack` is its attackDamage
// entry, or empty for a template that leaves it out.
std::string BomberTemplate(const std::string& attack, const std::string& heights = "[-1.5]",
                           const std::string& stops = "[-2.0]") {
    return R"({ "name": "Bomber", "tag": "Enemy", "layer": "Enemy",
  "components": [ { "type": "SpriteRenderer", "sprite": "sprites/enemy_bomber_1.svg" },
                  { "type": "BoxCollider2D", "sensor": true, "size": [0.5, 0.6] } ],
  "behaviours": { "EnemyBoom": { "spriteRender": ".", "pointsAppear_AxisY": )" +
           heights + R"(, "destinationPoints_AxisX": )" + stops +
           R"(, "timeToMove": 2,
      "hpBar": "HPBar/Fill", "HP": 40, "coinNumber": 3, "scoreBonus": 120 )" +
           (attack.empty() ? "" : ", \"attackDamage\": " + attack) + R"( } },
  "children": [ { "name": "HPBar", "position": [0, 0.46],
                  "children": [ { "name": "Fill", "position": [-0.29, 0] } ] } ] })";
}

// The bomber inactive like a fresh pool clone, a stack of the player's bullets
// to fire at it, and the helper's vision area over its whole path.
const char* kExtras = R"(
  { "template": "templates/bomber.json", "name": "B", "active": false },
  { "name": "Shots", "children": [
      { "template": "templates/bullet_human.json", "name": "S0", "active": false },
      { "template": "templates/bullet_human.json", "name": "S1", "active": false },
      { "template": "templates/bullet_human.json", "name": "S2", "active": false } ] },
  { "name": "Vision", "tag": "Helper Vision", "layer": "HelperVision", "position": [0.5, 0],
    "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [7, 6.4] },
                    { "type": "Rigidbody2D", "bodyType": "static" } ] },
)";

struct BomberBattle {
    explicit BomberBattle(const std::string& tmpl) {
        testing::BattleOptions o;
        // Level 1 opens with its tutorial, so no wave runs beside the bomber.
        o.levels = {testing::LevelJson({{"NORMAL_ON_GROUND", 1, 1, 1}})};
        o.extraEntities = kExtras;
        g.WriteAsset("templates/bomber.json", tmpl);
        g.WriteAsset("scenes/Boom.json", testing::BattleSceneJson(o));
        loaded = g.Load("Boom");
        if (!loaded) return;
        entity = g.Find("B");
        boom = entity->GetBehaviour<EnemyBoom>();
        fill = g.Find("B/HPBar/Fill");
        gc = g.world().Get<GameController>();
        g.Step();
        boom->GetBoundCamera();
    }
    // Taken from the pool: placed at its appear point, walking.
    void Spawn() { entity->SetActive(true); }
    // Fires shot `i` where the bomber stands and waits until it is used up.
    bool Hit(int i) {
        Entity* s = g.Find("Shots/S" + std::to_string(i));
        s->GetTransform().SetPosition(entity->GetTransform().Position());
        s->SetActive(true);
        return g.RunUntil([&] { return !s->ActiveSelf(); }, 1);
    }
    float Bar() const { return fill->GetTransform().LocalScale().x; }

    hw::test::GameWorld g;
    bool loaded = false;
    Entity* entity = nullptr;
    EnemyBoom* boom = nullptr;
    Entity* fill = nullptr;
    GameController* gc = nullptr;
};

TEST(EnemyBoomTest, ReachingItsStopItHitsTheWallOnceAndIsCountedWithoutCoinsOrScore) {
    struct Case {
        const char* attack;
        int damage;
    };
    // A template that leaves attackDamage out explodes for nothing.
    for (const Case c : {Case{"15", 15}, Case{"", 0}}) {
        SCOPED_TRACE(c.attack);
        BomberBattle b(BomberTemplate(c.attack));
        ASSERT_TRUE(b.loaded);
        EventLog log(b.g.world());
        b.Spawn();
        ASSERT_TRUE(b.g.RunUntil([&] { return !b.entity->ActiveSelf(); }, 3));
        b.g.RunFor(2);

        EXPECT_EQ(log.wallHits, std::vector<int>{c.damage});
        EXPECT_EQ(b.gc->WallHP(), 100 - c.damage);
        ASSERT_EQ(log.Count(Events::EXPLODE), 1);
        EXPECT_FLOAT_EQ(log.effects[0].at.x, -2.0f);
        EXPECT_FLOAT_EQ(log.effects[0].at.y, -1.5f);
        EXPECT_TRUE(log.coins.empty());
        EXPECT_TRUE(log.scores.empty());
        EXPECT_EQ(b.gc->Score(), 0);
        EXPECT_EQ(b.gc->TotalEnemiesDead(), 1);
        EXPECT_EQ(b.gc->EnemiesDead(), 1);
        // Seen once on its way in, and gone from sight with its own entity.
        EXPECT_EQ(log.detected, std::vector<Entity*>{b.entity});
        EXPECT_EQ(log.lost, std::vector<Entity*>{b.entity});
        EXPECT_EQ(b.boom->HitPoints(), 0);
    }
}

TEST(EnemyBoomTest, ShotDownOnItsWayItDropsItsCoinsWhereItIsAndPlaysOnlyTheExplosion) {
    BomberBattle b(BomberTemplate("15"));
    ASSERT_TRUE(b.loaded);
    b.Spawn();
    b.g.RunFor(0.5f);
    EventLog log(b.g.world());
    ASSERT_TRUE(b.Hit(0));
    EXPECT_EQ(b.boom->HitPoints(), 20);
    EXPECT_FLOAT_EQ(b.Bar(), 0.5f);
    EXPECT_TRUE(b.entity->ActiveSelf());

    ASSERT_TRUE(b.Hit(1));
    EXPECT_FALSE(b.entity->ActiveSelf());
    EXPECT_FLOAT_EQ(b.Bar(), 0);
    const Vec3 at = b.entity->GetTransform().Position();
    EXPECT_GT(at.x, -2.0f);  // on its way, not at its stop
    ASSERT_EQ(log.coins.size(), 1u);
    EXPECT_EQ(log.coins[0].first, 3);
    EXPECT_EQ(log.coins[0].second, at);
    EXPECT_EQ(log.scores, std::vector<float>{120});
    ASSERT_EQ(log.Count(Events::EXPLODE), 1);
    for (const auto& e : log.effects)
        if (e.kind == Events::EXPLODE) {
            EXPECT_EQ(e.at, at);
        }
    EXPECT_EQ(log.lost, std::vector<Entity*>{b.entity});
    EXPECT_TRUE(log.wallHits.empty());
    EXPECT_EQ(b.gc->TotalEnemiesDead(), 1);
    SoundManager* sm = b.g.world().Get<SoundManager>();
    ASSERT_NE(sm, nullptr);
    EXPECT_TRUE(AnyPlaying(sm->explosionAS));
    EXPECT_FALSE(AnyPlaying(sm->enemyDieAS));

    // It never reaches the wall afterwards, and is not counted twice.
    b.g.RunFor(3);
    EXPECT_TRUE(log.wallHits.empty());
    EXPECT_EQ(b.gc->TotalEnemiesDead(), 1);
}

TEST(EnemyBoomTest, AfterTheLoseEventItStandsStillForGoodAndCanStillBeShotDown) {
    BomberBattle b(BomberTemplate("15"));
    ASSERT_TRUE(b.loaded);
    b.Spawn();
    b.g.RunFor(0.8f);
    EventLog log(b.g.world());
    Hub(b.g.world()).LoseLevel();
    const Vec3 frozen = b.entity->GetTransform().Position();
    b.g.RunFor(4);  // well past its arrival time
    EXPECT_EQ(b.entity->GetTransform().Position(), frozen);
    EXPECT_TRUE(b.entity->ActiveSelf());
    EXPECT_TRUE(log.wallHits.empty());
    EXPECT_EQ(log.Count(Events::EXPLODE), 0);

    ASSERT_TRUE(b.Hit(0));
    ASSERT_TRUE(b.Hit(1));
    EXPECT_FALSE(b.entity->ActiveSelf());
    EXPECT_EQ(log.coins.size(), 1u);
    EXPECT_EQ(log.scores.size(), 1u);
    EXPECT_EQ(b.gc->TotalEnemiesDead(), 1);
}

TEST(EnemyBoomTest, BackFromItsPoolItHasFullHitPointsAndANewHeightAndStop) {
    const std::vector<float> heights{-2.1f, -1.5f}, stops{-2.0f, -2.6f};
    BomberBattle b(BomberTemplate("15", "[-2.1, -1.5]", "[-2.0, -2.6]"));
    ASSERT_TRUE(b.loaded);
    std::set<float> seenHeights, seenStops;
    for (int life = 0; life < 8; ++life) {
        SCOPED_TRACE(life);
        b.Spawn();
        const Vec3 at = b.entity->GetTransform().Position();
        EXPECT_FLOAT_EQ(at.x, b.boom->StartPointAxisX());
        EXPECT_EQ(b.boom->HitPoints(), 40);
        EXPECT_FLOAT_EQ(b.Bar(), 1);
        EXPECT_FALSE(b.boom->IsDead());
        EXPECT_FALSE(b.boom->IsDetected());
        seenHeights.insert(at.y);
        seenStops.insert(b.boom->EndPoint().x);
        b.g.Step();
        // Each life is wounded once, then spent against the wall.
        ASSERT_TRUE(b.Hit(0));
        EXPECT_FLOAT_EQ(b.Bar(), 0.5f);
        ASSERT_TRUE(b.g.RunUntil([&] { return !b.entity->ActiveSelf(); }, 3));
    }
    EXPECT_EQ(seenHeights, std::set<float>(heights.begin(), heights.end()));
    EXPECT_EQ(seenStops, std::set<float>(stops.begin(), stops.end()));
    EXPECT_EQ(b.gc->TotalEnemiesDead(), 8);
}

TEST(EnemyBoomTest, TheGameTemplateTakesHitsOnTheBombersOwnEntity) {
    hw::test::GameWorld g;
    g.WriteAsset("scenes/Real.json", R"({ "entities": [
  { "name": "Main Camera", "components": [ { "type": "Camera", "size": 3, "main": true } ] },
  { "template": "templates/enemy_boom.json", "name": "B", "active": false } ] })");
    ASSERT_TRUE(g.Load("Real"));
    Entity* e = g.Find("B");
    auto* boom = e->GetBehaviour<EnemyBoom>();
    ASSERT_NE(boom, nullptr);
    auto* collider = e->GetComponent<hw::Collider2D>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->IsSensor());
    EXPECT_EQ(e->Layer(), g.world().LayerIndex("Enemy"));
    EXPECT_TRUE(e->CompareTag("Enemy"));
    for (Entity* child : e->Children()) EXPECT_EQ(child->GetBehaviour<EnemyBody>(), nullptr);
    EXPECT_GE(boom->AttackDamage(), 10);
    EXPECT_LE(boom->AttackDamage(), 20);
    boom->GetBoundCamera();
    EXPECT_NEAR(boom->StartPointAxisX(), 5 + 0.6f, 1e-4);
}

}  // namespace
}  // namespace game
