#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Fields.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/TestWorld.h"

namespace hw {
namespace {

std::vector<std::string>* gTrace = nullptr;

void Trace(const Behaviour& b, const char* what) {
    if (gTrace) gTrace->push_back(b.GetEntity().Name() + ":" + what);
}

class Probe : public Behaviour {
  public:
    void OnCreated() override { Trace(*this, "created"); }
    void OnActivated() override {
        Trace(*this, "activated");
        if (deactivateSelfOnActivate) GetEntity().SetActive(false);
    }
    void OnFirstFrame() override {
        Trace(*this, "first");
        if (activateOnFirst) activateOnFirst->SetActive(true);
    }
    void OnFrame() override { Trace(*this, "frame"); }
    void OnDeactivated() override { Trace(*this, "deactivated"); }
    void OnRemoved() override { Trace(*this, "removed"); }
    void Describe(Fields& f) override {
        f("other", other);
        f("count", count, Range(0, 10));
    }
    void DescribeOps(Ops& o) override { o("Ping", &Probe::Ping); }
    void Ping() { Trace(*this, "ping"); }
    Entity* other = nullptr;
    int count = 0;
    bool deactivateSelfOnActivate = false;
    Entity* activateOnFirst = nullptr;
};

struct HookTest : ::testing::Test {
    std::vector<std::string> trace;
    test::CoreWorld w;
    void SetUp() override {
        Registry::Global().AddBehaviour<Probe>("Probe");
        gTrace = &trace;
    }
    void TearDown() override { gTrace = nullptr; }
    Entity* Make(const char* name, Entity* parent = nullptr, bool active = true) {
        Entity* e = w.world.NewEntity(name);
        if (parent) e->SetParent(parent, false);
        e->SetActive(active);
        e->Add<Probe>();
        return e;
    }
};

TEST_F(HookTest, ActivationFollowsParentsAndRunsEachHookOnce) {
    Entity* root = Make("root");
    Entity* child = Make("child", root);
    w.world.MakeLiveAll({root});
    EXPECT_EQ(trace, (std::vector<std::string>{"root:created", "child:created", "root:activated",
                                               "child:activated"}));
    trace.clear();
    child->SetActive(false);
    root->SetActive(false);
    root->SetActive(true);  // the child stays off by its own flag
    EXPECT_EQ(trace, (std::vector<std::string>{"child:deactivated", "root:deactivated",
                                               "root:activated"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
    trace.clear();
    root->SetActive(false);
    child->SetActive(true);  // still off through its parent
    EXPECT_FALSE(child->ActiveInHierarchy());
    root->SetActive(true);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"root:deactivated", "root:activated", "child:activated"}));
}

TEST_F(HookTest, FirstFrameStepsRunInCreationOrderBeforeAnyFrameStep) {
    Entity* a = Make("a");
    Entity* b = Make("b", nullptr, false);
    Entity* c = Make("c");
    w.world.MakeLiveAll({a, b, c});
    b->SetActive(true);  // activated after c, created before it
    trace.clear();
    w.Step();
    // Frame steps follow activation order; first-frame steps follow creation order.
    EXPECT_EQ(trace, (std::vector<std::string>{"a:first", "b:first", "c:first", "a:frame",
                                               "c:frame", "b:frame"}));
}

TEST_F(HookTest, ActivatedDuringAFirstFrameStepWaitsForTheNextFrame) {
    Entity* a = Make("a");
    Entity* late = Make("late", nullptr, false);
    a->GetBehaviour<Probe>()->activateOnFirst = late;
    w.world.MakeLiveAll({a, late});
    trace.clear();
    w.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"a:first", "late:activated", "a:frame"}));
    trace.clear();
    w.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"late:first", "a:frame", "late:frame"}));
}

TEST_F(HookTest, DeactivatingInsideActivationLeavesTheEntityOff) {
    Entity* a = Make("a", nullptr, false);
    a->GetBehaviour<Probe>()->deactivateSelfOnActivate = true;
    w.world.MakeLiveAll({a});
    a->SetActive(true);
    EXPECT_FALSE(a->ActiveInHierarchy());
    EXPECT_EQ(trace, (std::vector<std::string>{"a:created", "a:activated", "a:deactivated"}));
    w.Step();
    EXPECT_EQ(trace.back(), "a:deactivated");  // no first frame while inactive
}

TEST_F(HookTest, UnloadDeactivatesEverythingBeforeRemovingAnything) {
    Entity* a = Make("a");
    Entity* b = Make("b", a);
    Entity* keep = Make("keep");
    w.world.MakeLiveAll({a, keep});
    w.world.DontDestroyOnLoad(keep);
    trace.clear();
    w.world.UnloadScene();
    EXPECT_EQ(trace, (std::vector<std::string>{"a:deactivated", "b:deactivated", "a:removed",
                                               "b:removed"}));
    EXPECT_TRUE(keep->ActiveInHierarchy());
    EXPECT_EQ(w.world.FindBehaviours<Probe>().size(), 1u);
    (void)b;
}

TEST_F(HookTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Entity* a = Make("a");
    w.world.MakeLiveAll({a});
    w.world.Destroy(a);
    EXPECT_TRUE(a->ActiveInHierarchy());
    w.Step();
    EXPECT_TRUE(w.world.FindBehaviours<Probe>().empty());
}

}  // namespace
}  // namespace hw
