#include <gtest/gtest.h>

#include <memory>

#include "engine/render/SpriteRenderer.h"
#include "engine/render/VisibilitySystem.h"
#include "tests/engine/render/RenderTestWorld.h"
#include "tests/support/AllocCounter.h"

namespace hw {
namespace {

struct VisibilityTest : ::testing::Test {
    test::RenderWorld w;
    std::unique_ptr<VisibilitySystem> vis;
    void SetUp() override { vis = std::make_unique<VisibilitySystem>(w.world()); }
    void TearDown() override { vis.reset(); }

    // A 1 x 1 sprite with a probe on its entity.
    static std::string Thing(const char* name, float x, bool active = true) {
        return std::string(R"({"name": ")") + name + R"(", "active": )" +
               (active ? "true" : "false") + R"(, "position": [)" + std::to_string(x) + R"(, 0],
            "components": [{"type": "SpriteRenderer", "sprite": "sprites/red.svg"}],
            "behaviours": {"RenderProbe": {}}})";
    }
    Entity* E(const char* name) { return w.world().Find(name); }
    test::RenderProbe* P(const char* name) { return E(name)->GetBehaviour<test::RenderProbe>(); }
    void MoveTo(const char* name, float x) { E(name)->GetTransform().SetPosition({x, 0, 0}); }
};

TEST_F(VisibilityTest, SeenThenLeavingSendsOneCall) {
    ASSERT_TRUE(w.Load(std::string(test::kCamera) + "," + Thing("E", 0)));
    w.Step();
    EXPECT_EQ(P("E")->leftView, 0);
    MoveTo("E", 4.6f);  // 4.1 .. 5.1 still overlaps the right edge at 5
    w.Step();
    EXPECT_EQ(P("E")->leftView, 0);
    MoveTo("E", 5.6f);
    w.Step(3);
    EXPECT_EQ(P("E")->leftView, 1);
    // Back in and out again is a second departure.
    MoveTo("E", 0);
    w.Step();
    MoveTo("E", -6);
    w.Step();
    EXPECT_EQ(P("E")->leftView, 2);
}

TEST_F(VisibilityTest, NeverSeenSendsNothing) {
    ASSERT_TRUE(w.Load(std::string(test::kCamera) + "," + Thing("E", 7)));
    w.Step(2);
    MoveTo("E", 12);
    w.Step(2);
    EXPECT_EQ(P("E")->leftView, 0);
}

TEST_F(VisibilityTest, DeactivationResetsWhatWasSeen) {
    ASSERT_TRUE(w.Load(std::string(test::kCamera) + "," + Thing("E", 0)));
    w.Step();
    E("E")->SetActive(false);
    MoveTo("E", 8);  // back in the pool, placed off-screen for its next use
    E("E")->SetActive(true);
    w.Step(2);
    EXPECT_EQ(P("E")->leftView, 0);
    MoveTo("E", 0);
    w.Step();
    MoveTo("E", 8);
    w.Step();
    EXPECT_EQ(P("E")->leftView, 1);
}

TEST_F(VisibilityTest, SwitchedOffRendererKeepsWhatWasSeen) {
    ASSERT_TRUE(w.Load(std::string(test::kCamera) + "," + Thing("E", 0)));
    w.Step();
    auto* r = E("E")->GetComponent<SpriteRenderer>();
    r->SetEnabled(false);  // a blink while walking out of the view
    MoveTo("E", 8);
    w.Step();
    EXPECT_EQ(P("E")->leftView, 0);
    EXPECT_EQ(vis->Sprites().Size(), 0u);
    r->SetEnabled(true);
    w.Step();
    EXPECT_EQ(P("E")->leftView, 1);
}

TEST_F(VisibilityTest, EntityTurnedOffByTheCallGetsNoSecondCall) {
    // Two renderers of one entity leave together; the first call sends the entity
    // back to its pool, so the second renderer has nothing left to tell.
    ASSERT_TRUE(w.Load(std::string(test::kCamera) + R"(, {"name": "E",
        "components": [{"type": "SpriteRenderer", "sprite": "sprites/red.svg"},
                       {"type": "SpriteRenderer", "sprite": "sprites/blue.svg"}],
        "behaviours": {"RenderProbe": {}}})" +
                       "," + Thing("F", 1) + "," + Thing("G", 2)));
    for (const char* n : {"E", "F", "G"}) P(n)->turnOffOnLeave = true;
    w.Step();
    for (const char* n : {"E", "F", "G"}) MoveTo(n, -9);
    w.Step();
    for (const char* n : {"E", "F", "G"}) {
        EXPECT_EQ(P(n)->leftView, 1) << n;
        EXPECT_FALSE(E(n)->ActiveInHierarchy()) << n;
    }
    EXPECT_EQ(vis->Sprites().Size(), 0u);
}

TEST_F(VisibilityTest, WalksOnlyEnabledRenderersAndNothingWithoutACamera) {
    ASSERT_TRUE(w.Load(Thing("E", 0) + "," + Thing("F", 0, false) + R"(, {"name": "G",
        "components": [{"type": "SpriteRenderer", "sprite": "sprites/red.svg", "enabled": false}]})"));
    EXPECT_EQ(vis->Sprites().Size(), 1u);
    w.Step();
    MoveTo("E", 9);
    w.Step();
    EXPECT_EQ(P("E")->leftView, 0);
    E("F")->SetActive(true);
    EXPECT_EQ(vis->Sprites().Size(), 2u);
}

TEST_F(VisibilityTest, SystemMadeAfterTheSceneFindsItsRenderers) {
    vis.reset();
    ASSERT_TRUE(w.Load(std::string(test::kCamera) + "," + Thing("E", 0)));
    vis = std::make_unique<VisibilitySystem>(w.world());
    EXPECT_EQ(vis->Sprites().Size(), 1u);
    w.Step();
    MoveTo("E", 9);
    w.Step();
    EXPECT_EQ(P("E")->leftView, 1);
}

// A plain sprite: nothing on its entity hears OnLeftView.
std::string Plain(const char* name, float x, bool active = true) {
    return std::string(R"({"name": ")") + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "position": [)" + std::to_string(x) + R"(, 0],
        "components": [{"type": "SpriteRenderer", "sprite": "sprites/red.svg"}]})";
}

TEST_F(VisibilityTest, OnlySpritesSomeoneListensForAreChecked) {
    // Loaded with the scene or taken in by a system made after it, a sprite whose
    // entity has no listener is left out of the walk and is never seen.
    for (const bool systemMadeLater : {false, true}) {
        SCOPED_TRACE(systemMadeLater ? "system made after the scene" : "system made first");
        if (systemMadeLater) vis.reset();
        ASSERT_TRUE(w.Load(std::string(test::kCamera) + "," + Thing("L", 0) + "," + Plain("Q", 0) +
                               "," + Plain("R", 1, false)));
        if (systemMadeLater) vis = std::make_unique<VisibilitySystem>(w.world());
        Entity* l = E("L");
        Entity* r = E("R");
        ASSERT_EQ(vis->Sprites().Size(), 1u);
        EXPECT_EQ(vis->Sprites().Items()[0], l->GetComponent<SpriteRenderer>());
        r->SetActive(true);  // switched on later: still nobody to tell
        EXPECT_EQ(vis->Sprites().Size(), 1u);
        w.Step();
        EXPECT_TRUE(l->GetComponent<SpriteRenderer>()->SeenByCamera());
        EXPECT_FALSE(E("Q")->GetComponent<SpriteRenderer>()->SeenByCamera());
        EXPECT_FALSE(r->GetComponent<SpriteRenderer>()->SeenByCamera());
    }
}

TEST_F(VisibilityTest, AListenerAddedLaterHearsTheNextDeparture) {
    // Added by code to an entity in view, to one switched off and to one whose
    // renderer is switched off: each is checked from then on, once it shows.
    ASSERT_TRUE(w.Load(std::string(test::kCamera) + "," + Plain("A", 0) + "," + Plain("B", 1, false) +
                       "," + Plain("C", 2)));
    E("C")->GetComponent<SpriteRenderer>()->SetEnabled(false);
    w.Step();
    EXPECT_EQ(vis->Sprites().Size(), 0u);
    std::vector<test::RenderProbe*> probes;
    for (const char* n : {"A", "B", "C"}) probes.push_back(&E(n)->Add<test::RenderProbe>());
    EXPECT_EQ(vis->Sprites().Size(), 1u);  // only A's renderer is on in the scene
    // A second listener on the same entity lists nothing twice.
    E("A")->Add<test::RenderProbe>();
    EXPECT_EQ(vis->Sprites().Size(), 1u);
    E("B")->SetActive(true);
    E("C")->GetComponent<SpriteRenderer>()->SetEnabled(true);
    EXPECT_EQ(vis->Sprites().Size(), 3u);
    w.Step();
    for (const char* n : {"A", "B", "C"}) MoveTo(n, -9);
    w.Step();
    for (std::size_t i = 0; i < probes.size(); ++i) EXPECT_EQ(probes[i]->leftView, 1) << i;
    EXPECT_EQ(E("A")->GetBehaviour<test::RenderProbe>(), probes[0]);
    EXPECT_EQ(E("A")->Behaviours().size(), 2u);
    EXPECT_EQ(static_cast<test::RenderProbe*>(E("A")->Behaviours()[1])->leftView, 1);
}

TEST_F(VisibilityTest, WarmChecksAllocateNothing) {
    std::string scene = test::kCamera;
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    for (const char* n : names) scene.append(",").append(Thing(n, 0));
    ASSERT_TRUE(w.Load(scene));
    w.Step(2);
    long allocations = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 8; ++i) MoveTo(names[i], (round + i) % 2 ? 9.0f : 0.0f);
        // The visibility walk, once warm, takes no memory.
        allocations += test::AllocationsIn([&] { vis->Run(w.world()); });
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(P("A")->leftView, 1);
}

}  // namespace
}  // namespace hw
