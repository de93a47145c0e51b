#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/data/Fields.h"
#include "engine/data/Template.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/EntityPool.h"
#include "tests/engine/render/RenderTestWorld.h"

namespace hw {
namespace {

using ::testing::HasSubstr;

struct SpriteRendererTest : ::testing::Test {
    test::RenderWorld w;
};

TEST_F(SpriteRendererTest, WorldBoundsCoverTheRotatedScaledPivotedQuad) {
    struct Case {
        const char* name;
        const char* entity;  // the renderer is on the entity named "S"
        Rect expected;
    } cases[] = {
        {"centred",
         R"({"name": "S", "position": [1, 2],
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/red.svg", "size": [2, 1]}]})",
         {0, 1.5f, 2, 1}},
        {"native size of the sprite",
         R"({"name": "S",
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg"}]})",
         {-1, -0.1f, 2, 0.2f}},
        {"arm turned up about its shoulder",
         R"({"name": "S", "rotation": 90,
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5]}]})",
         {-0.1f, 0, 0.2f, 2}},
        {"arm mirrored by a negative scale",
         R"({"name": "S", "scale": [-1, 1],
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5]}]})",
         {-2, -0.1f, 2, 0.2f}},
        {"arm mirrored by flipX",
         R"({"name": "S", "position": [1, 0],
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5], "flipX": true}]})",
         {-1, -0.1f, 2, 0.2f}},
        {"scaled and turned 45 degrees",
         R"({"name": "S", "rotation": 45, "scale": [2, 3],
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/red.svg", "size": [1, 1]}]})",
         {-1.767767f, -1.767767f, 3.535534f, 3.535534f}},
        {"bar fill shrinks from the right with its parent's X scale",
         R"({"name": "Bar", "position": [3, 1], "scale": [0.5, 1], "children": [{"name": "S", "position": [-1, 0],
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5]}]}]})",
         {2.5f, 0.9f, 1, 0.2f}},
        {"pivot at the top right corner",
         R"({"name": "S", "position": [0, 0],
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/red.svg", "pivot": [1, 1]}]})",
         {-1, -1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(w.Load(c.entity));
        Entity* e = w.world().Find("S");
        if (!e) e = w.world().Find("Bar/S");
        ASSERT_NE(e, nullptr);
        auto* r = e->GetComponent<SpriteRenderer>();
        ASSERT_NE(r, nullptr);
        const Rect b = r->WorldBounds();
        EXPECT_NEAR(b.x, c.expected.x, 1e-4);
        EXPECT_NEAR(b.y, c.expected.y, 1e-4);
        EXPECT_NEAR(b.w, c.expected.w, 1e-4);
        EXPECT_NEAR(b.h, c.expected.h, 1e-4);
    }
}

TEST_F(SpriteRendererTest, SizeFollowsTheSpriteUnlessGiven) {
    ASSERT_TRUE(w.Load(
        R"({"name": "Free", "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg"}]},
        {"name": "Fixed", "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "size": [0.5, 0.5],
                                          "order": 7, "color": "#ff000080", "enabled": false}]})"));
    auto* free = w.world().Find("Free")->GetComponent<SpriteRenderer>();
    auto* fixed = w.world().Find("Fixed")->GetComponent<SpriteRenderer>();
    std::string error;
    Sprite* red = AssetTraits<Sprite>::Load(w.world(), "sprites/red.svg", error);
    ASSERT_NE(red, nullptr);
    free->SetSprite(red);
    fixed->SetSprite(red);
    EXPECT_FLOAT_EQ(free->Size().x, 1);
    EXPECT_FLOAT_EQ(fixed->Size().x, 0.5f);
    EXPECT_EQ(fixed->Order(), 7);
    EXPECT_NEAR(fixed->GetColor().a, 128 / 255.0f, 1e-6);
    EXPECT_FALSE(fixed->Enabled());
    EXPECT_TRUE(free->Enabled());
}

TEST_F(SpriteRendererTest, BadFieldsAreLoadErrors) {
    std::vector<std::string> errors;
    EXPECT_FALSE(
        w.Load(R"({"name": "A", "components": [{"type": "SpriteRenderer", "size": [-1, 1]}]},
        {"name": "B", "components": [{"type": "SpriteRenderer", "order": 1.5, "sparkle": true}]},
        {"name": "C", "components": [{"type": "SpriteRenderer", "turns": "yes"}]})",
               &errors));
    const std::string all = test::Joined(errors);
    EXPECT_THAT(
        all, HasSubstr("/entities/0/components/0/size: expected a width and height of at least 0"));
    EXPECT_THAT(all, HasSubstr("/entities/1/components/0/order: expected an integer"));
    EXPECT_THAT(all, HasSubstr("/entities/1/components/0/sparkle: unknown key"));
    EXPECT_THAT(all, HasSubstr("/entities/2/components/0/turns: expected true or false, got \"yes\""));
}

}  // namespace
}  // namespace hw

namespace hw {
namespace {

// Holds a template for a pool, as the game's spawners do.
class PoolOwner : public Behaviour {
  public:
    void Describe(Fields& f) override { f("source", source); }
    Template source;
};

// A spare clone made at the start and handed out later draws over sprites of the
// same order made in between, as a clone made at that moment would: spares must
// not change which of two overlapping sprites is on top.
TEST(SpriteRendererPool, ASpareHandedOutDrawsAsIfMadeThen) {
    test::RenderWorld w;
    Registry::Global().AddBehaviour<PoolOwner>("PoolOwner");
    w.Write("templates/dot.json", R"({"name": "Dot", "components": [
        {"type": "SpriteRenderer", "sprite": "sprites/red.svg", "order": 5}]})");
    ASSERT_TRUE(w.Load(R"({"name": "Owner", "behaviours": {"PoolOwner": {"source": "templates/dot.json"}}})"));
    const Template& source = w.world().Find("Owner")->GetBehaviour<PoolOwner>()->source;
    EntityPool ahead, now;
    ahead.Open(w.world(), "Ahead", source);
    now.Open(w.world(), "Now", source);
    ASSERT_TRUE(ahead.Reserve(2));
    w.Step();
    Entity* madeNow = now.Take({0, 0, 0});
    Entity* spare = ahead.Take({0, 0, 0});
    ASSERT_NE(madeNow, nullptr);
    ASSERT_NE(spare, nullptr);
    const auto* a = madeNow->GetComponent<SpriteRenderer>();
    const auto* b = spare->GetComponent<SpriteRenderer>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->CreationOrder(), a->CreationOrder());
}

}  // namespace
}  // namespace hw
