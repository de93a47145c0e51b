/*
 * Checks which collider OverlapCircle returns for a circle, or that it returns null. The cases
 * cover the layer mask, the nearest-first choice, ties, inactive entities, scale, and transforms
 * written since the last step. Every test starts from the fixture's coin and enemy, adds what it
 * needs, and compares the entity name of the hit. Only "Coin" is a query layer in the default
 * physics.json, so a query without a mask can find coins but not the enemy.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/engine/physics/PhysicsTestWorld.h"

namespace hw {
namespace {

using test::AddBody;
using test::AddBox;
using test::AddCircle;
using test::PhysicsTestWorld;

// Turns a miss into text, so EXPECT_STREQ can compare it like a hit and a failure prints names
// instead of addresses.
const char* NameOf(const Collider2D* c) {
    return c ? c->GetEntity().Name().c_str() : "(none)";
}

// googletest builds a new fixture for each test, so moving or switching off the coin in one test
// can't affect another. The coin covers x 1.7 to 2.3 on its axis, the enemy x -0.3 to 0.3 and y
// -0.4 to 0.4.
struct QueryTest : ::testing::Test {
    PhysicsTestWorld w;
    Entity* coin = nullptr;
    Entity* enemy = nullptr;
    void SetUp() override {
        coin = w.Make("Coin", {2, 0}, "Coin", [](Entity& e) { AddCircle(e, 0.3f, true); });
        enemy = w.Make("Enemy", {0, 0}, "Enemy", [](Entity& e) { AddBox(e, {0.6f, 0.8f}, true); });
        // Two frames of 1/60 s are longer than one 1/50 s step, so at least one step has run
        // before the first query.
        w.Frames(2);
    }
};

TEST_F(QueryTest, FindsOverlappingCollidersOfTheQueriedLayersOnly) {
    const uint32_t enemyMask = w.physics->LayerMask({"Enemy"});
    const uint32_t both = w.physics->LayerMask({"Enemy", "Coin"});
    struct Case {
        const char* what;
        Vec2 centre;
        float radius;
        std::optional<uint32_t> mask;  // nullopt: the query layers of physics.json
        const char* expect;            // nullptr: nothing
    } cases[] = {
        {"on the coin", {2, 0}, 0.1f, {}, "Coin"},
        {"a point on the coin", {2.1f, 0.1f}, 0, {}, "Coin"},
        {"touching the coin's edge", {2.35f, 0}, 0.1f, {}, "Coin"},
        {"just beside the coin", {2.45f, 0}, 0.1f, {}, nullptr},
        {"on the enemy, which is not a query layer", {0, 0}, 0.1f, {}, nullptr},
        {"on the enemy, asking for enemies", {0, 0}, 0.1f, enemyMask, "Enemy"},
        {"beside the enemy's corner", {0.4f, 0.5f}, 0.05f, enemyMask, nullptr},
        {"on the coin, asking for enemies", {2, 0}, 0.1f, enemyMask, nullptr},
        {"over both, nearest is the enemy", {0.5f, 0}, 1.6f, both, "Enemy"},
        {"over both, nearest is the coin", {1.5f, 0}, 1.6f, both, "Coin"},
        {"a negative radius", {2, 0}, -1, {}, nullptr},
    };
    // A circle meets the coin while the centres are no further apart than both radii: at x 2.35
    // that is 0.35 against 0.4, a hit, and at 2.45 it is 0.45, a miss.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collider2D* hit = c.mask ? w.physics->OverlapCircle(c.centre, c.radius, *c.mask)
                                 : w.physics->OverlapCircle(c.centre, c.radius);
        EXPECT_STREQ(NameOf(hit), c.expect ? c.expect : "(none)");
    }
}

TEST_F(QueryTest, SeesTransformsWrittenSinceTheLastStep) {
    Entity* parent = w.Make("Carrier", {0, 0}, "Default", [](Entity&) {});
    Entity* simulated = w.Make("Dropped", {5, 0}, "Coin", [](Entity& e) {
        AddBody(e, RigidbodyType::Dynamic, 0);
        AddCircle(e, 0.3f, true);
    });
    // The parent stands at the origin, so local (8, 0) is also the world position, and raising the
    // parent to y 10 carries the child to (8, 10).
    Entity* carried = w.Make(
        "Carried", {8, 0}, "Coin", [](Entity& e) { AddCircle(e, 0.3f, true); }, parent);
    w.Frames(2);
    // Written between steps: a coin flown to the counter, a coin on a moved parent.
    coin->GetTransform().SetPosition({-4, 3, 0});
    simulated->GetTransform().SetPosition({-6, 3, 0});
    parent->GetTransform().SetPosition({0, 10, 0});

    // No frame runs between the writes and these queries. Each coin is looked for at its new place
    // and at its old one, so a stale position fails both checks.
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({-4, 3}, 0.1f)), "Coin");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({2, 0}, 0.1f)), "(none)");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({-6, 3}, 0.1f)), "Dropped");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({5, 0}, 0.1f)), "(none)");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({8, 10}, 0.1f)), "Carried");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({8, 0}, 0.1f)), "(none)");
    (void)carried;
}

TEST_F(QueryTest, EqualDistancesGoToTheOlderCollider) {
    // A second coin exactly on the first: the first one made wins, every time.
    Entity* twin = w.Make("Twin", {2, 0}, "Coin", [](Entity& e) { AddCircle(e, 0.3f, true); });
    w.Frames();
    // The frames in between show that stepping doesn't flip the tie.
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(NameOf(w.physics->OverlapCircle({2, 0.1f}, 0.1f)), "Coin");
        w.Frames();
    }
    // With the first coin off, the same circle finds the twin, which proves it was a candidate all
    // along.
    coin->SetActive(false);
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({2, 0.1f}, 0.1f)), "Twin");
    (void)twin;
}

TEST_F(QueryTest, InactiveCollidersAreNotFound) {
    coin->SetActive(false);
    EXPECT_EQ(w.physics->OverlapCircle({2, 0}, 0.1f), nullptr);
    // Moved while away, found where it comes back.
    coin->GetTransform().SetPosition({3, 3, 0});
    coin->SetActive(true);
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({3, 3}, 0.1f)), "Coin");
}

TEST_F(QueryTest, SizesAndOffsetsFollowTheLossyScale) {
    Entity* parent = w.Make("Big", {10, 0}, "Default", [](Entity&) {});
    parent->GetTransform().SetLocalScale({2, 1, 1});
    Entity* box = w.Make(
        "Box", {0, 0}, "Coin",
        [](Entity& e) {
            // The offset scales too: the centre lies at 10 + 0.5 * 2 = 11 and the half width is 1.
            // An unscaled offset would give x 9.5 to 11.5 and fail the checks at 11.9 and 9.9.
            AddBox(e, {1, 1}, true).SetOffset({0.5f, 0});
            e.GetTransform().SetLocalScale({1, 0.5f, 1});
        },
        parent);
    // Scale (2, 0.5): the box spans x 10..12 and y -0.25..0.25.
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({11.9f, 0}, 0)), "Box");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({10.1f, 0.2f}, 0)), "Box");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({9.9f, 0}, 0)), "(none)");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({11, 0.3f}, 0)), "(none)");

    // Only the parent changes here, yet the child's shape must shrink: x 11.1 was inside the box
    // before.
    parent->GetTransform().SetLocalScale({1, 1, 1});
    w.Frames();
    // Scale (1, 0.5): x 10..11.
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({10.9f, 0}, 0)), "Box");
    EXPECT_STREQ(NameOf(w.physics->OverlapCircle({11.1f, 0}, 0)), "(none)");
    (void)box;
}

}  // namespace
}  // namespace hw
