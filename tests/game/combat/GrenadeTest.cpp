// The grenade on the real ground: how often it bounces at each upgrade level,
// what does not count as a bounce, enemies it meets in flight, and later throws.
#include <gtest/gtest.h>

#include <string>

#include "game/combat/Grenada.h"
#include "game/enemies/EnemyBody.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::EventLog;

std::string Scene(const std::string& extra) {
    return R"({ "entities": [
  { "name": "Main Camera", "components": [ { "type": "Camera", "size": 3, "main": true } ] },
  { "template": "templates/sounds.json", "name": "Sounds" },
  { "template": "templates/ground.json", "name": "Ground" },
  { "template": "templates/grenade.json", "name": "Grenade" },
)" + extra +
           R"(
  { "name": "End" }
] })";
}

// Counts the grenade's solid contacts with the ground, as the physics reports them.
struct Throw {
    bool Load(int upgrade, const std::string& extra = "") {
        g.prefs.SetInt("GrenadeUpgrade", upgrade);
        g.WriteAsset("scenes/Throw.json", Scene(extra));
        if (!g.Load("Throw")) return false;
        e = g.Find("Grenade");
        grenade = e ? e->GetBehaviour<Grenada>() : nullptr;
        return grenade != nullptr;
    }
    // Throws and waits for the explosion; false if it never came.
    bool ThrowAndWait() {
        e->SetActive(true);
        return g.RunUntil([&] { return !e->ActiveSelf(); }, 8);
    }
    hw::test::GameWorld g;
    Entity* e = nullptr;
    Grenada* grenade = nullptr;
};

TEST(GrenadeTest, ExplodesAtTheGroundContactItsUpgradeBuys) {
    struct Case {
        int upgrade;
        int contact;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upgrade);
        Throw t;
        ASSERT_TRUE(t.Load(c.upgrade));
        EventLog log(t.g.world());
        ASSERT_TRUE(t.ThrowAndWait()) << "the bounces died out before the explosion";
        EXPECT_EQ(t.grenade->CurrentBounce(), c.contact);
        ASSERT_EQ(log.effects.size(), 1u);
        EXPECT_EQ(log.effects[0].kind, Events::EXPLODE);
        // On the ground, and still on the field where the enemies stand.
        EXPECT_LT(log.effects[0].at.y, -1.5f);
        EXPECT_GT(log.effects[0].at.x, -2.0f);
        EXPECT_LT(log.effects[0].at.x, 4.5f);
    }
}

TEST(GrenadeTest, SolidContactsNotTaggedGroundAreNoBounce) {
    // A solid post in the flight path: the grenade glances off it, then lands.
    Throw t;
    ASSERT_TRUE(t.Load(0, R"(  { "name": "Post", "layer": "Ground", "position": [-1.6, -0.5],
    "components": [ { "type": "BoxCollider2D", "size": [0.3, 5] }, { "type": "Rigidbody2D", "bodyType": "static" } ] },)"));
    EventLog log(t.g.world());
    ASSERT_TRUE(t.ThrowAndWait());
    ASSERT_EQ(log.effects.size(), 1u);
    EXPECT_LT(log.effects[0].at.y, -1.5f) << "it went off at the post";
    EXPECT_LT(log.effects[0].at.x, -1.6f) << "it never came back from the post";
    EXPECT_EQ(t.grenade->CurrentBounce(), 1);
}

TEST(GrenadeTest, AnEnemyInTheWayTakesTheDamageAndTheGrenadeExplodesThere) {
    Throw t;
    ASSERT_TRUE(t.Load(6, R"(  { "name": "Enemy", "position": [-2.2, 0.6],
    "children": [
      { "name": "Body", "tag": "Enemy", "layer": "Enemy",
        "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [0.6, 1.6] } ],
        "behaviours": { "EnemyBody": { "hpBar": "../Bar", "HP": 1000 } } },
      { "name": "Bar" } ] },)"));
    EventLog log(t.g.world());
    ASSERT_TRUE(t.ThrowAndWait());
    EXPECT_EQ(t.grenade->CurrentBounce(), 0) << "no ground contact before the enemy";
    ASSERT_EQ(log.Count(Events::EXPLODE), 1);
    EXPECT_GT(log.effects[0].at.y, -0.5f);
    EXPECT_EQ(t.g.Find("Enemy/Body")->GetBehaviour<EnemyBody>()->HitPoints(),
              1000 - t.grenade->damage);
}

TEST(GrenadeTest, EveryThrowStartsAgainFromTheLaunchPoint) {
    Throw t;
    ASSERT_TRUE(t.Load(2));
    const Vec3 hand = t.e->GetTransform().Position();
    EventLog log(t.g.world());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(t.ThrowAndWait());
        EXPECT_EQ(t.grenade->CurrentBounce(), 2);
        EXPECT_EQ(t.grenade->OriginalPos(), hand);
    }
    ASSERT_EQ(log.effects.size(), 3u);
    // The same throw each time: the motion of one does not carry into the next.
    EXPECT_NEAR(log.effects[1].at.x, log.effects[0].at.x, 0.05f);
    EXPECT_NEAR(log.effects[2].at.x, log.effects[0].at.x, 0.05f);
}

}  // namespace
}  // namespace game
