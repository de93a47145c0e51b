// The one frame: phases in their declared order whatever order the systems were
// made in, owned systems torn down after the scene in reverse phase order, the
// game clock held from the ads phase, the background event and the state hash.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/StateHash.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/TestWorld.h"

namespace hw {
namespace {

struct Tracer : FrameSystem {
    Tracer(World& w, FramePhase p, std::string name, std::vector<std::string>& trace, int order = 0)
        : FrameSystem(w, p, order), name(std::move(name)), trace(trace) {}
    ~Tracer() override { trace.push_back("~" + name); }
    void Run(World& w) override {
        trace.push_back(name);
        if (holdClock) w.HoldGameTime();
    }
    void FixedStep(World&, float) override { trace.push_back(name + " step"); }
    std::string name;
    std::vector<std::string>& trace;
    bool holdClock = false;
};

// Records its hooks and adds its number to the hash.
class Counter : public Behaviour {
  public:
    void OnFrame() override {
        if (trace) trace->push_back("frame " + GetEntity().Name());
    }
    void OnRemoved() override {
        if (trace) trace->push_back("removed " + GetEntity().Name());
    }
    void OnBackground() override { ++backgrounds; }
    void OnForeground() override { ++foregrounds; }
    void HashState(StateHash& h) const override { h.Add(number); }
    std::vector<std::string>* trace = nullptr;
    int number = 0;
    int backgrounds = 0;
    int foregrounds = 0;
};

// A live entity with a counter, under parent.
Counter& Make(World& w, const char* name, Entity* parent = nullptr) {
    Entity* e = w.NewEntity(name);
    if (parent) e->SetParent(parent, false);
    Counter& c = e->Add<Counter>();
    if (!parent) w.MakeLiveAll({e});
    return c;
}

TEST(FrameTest, PhasesRunInTheDeclaredOrderAndOwnedSystemsGoInReverseAfterTheScene) {
    std::vector<std::string> trace;
    {
        test::CoreWorld w;
        // Made last phase first: the order they were made in must not matter.
        w.world.Own(std::make_unique<Tracer>(w.world, FramePhase::Render, "render", trace));
        w.world.Own(std::make_unique<Tracer>(w.world, FramePhase::Visibility, "visibility", trace));
        w.world.Own(std::make_unique<Tracer>(w.world, FramePhase::Physics, "physics", trace));
        w.world.Own(std::make_unique<Tracer>(w.world, FramePhase::Input, "input", trace));
        w.world.Own(std::make_unique<Tracer>(w.world, FramePhase::Players, "players", trace));
        w.world.Own(std::make_unique<Tracer>(w.world, FramePhase::Ads, "ads", trace));
        w.world.SetHeadless(false);
        Make(w.world, "E").trace = &trace;
        w.world.Frame(1.0f / 60);  // the first frame: first-frame steps, no OnFrame yet
        trace.clear();
        w.world.Frame(1.0f / 50 + 0.001f);
        EXPECT_EQ(trace, (std::vector<std::string>{"ads", "players", "input", "physics step",
                                                   "frame E", "visibility", "render"}));
        trace.clear();
        w.world.SetHeadless(true);
        w.world.Frame(0);
        EXPECT_EQ(trace,
                  (std::vector<std::string>{"ads", "players", "input", "frame E", "visibility"}));
        trace.clear();
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"removed E", "~render", "~visibility", "~physics",
                                               "~input", "~players", "~ads"}));
}

// Inside one phase the systems run by their order value, whatever order they were made and
// destroyed in; those of one order (whose order does not matter) run as they were made.
TEST(FrameTest, SystemsOfOnePhaseRunByTheirOrder) {
    std::vector<std::string> trace;
    test::CoreWorld w;
    auto late = std::make_unique<Tracer>(w.world, FramePhase::Players, "late", trace, 2);
    auto first = std::make_unique<Tracer>(w.world, FramePhase::Players, "first", trace, -1);
    auto same1 = std::make_unique<Tracer>(w.world, FramePhase::Players, "same 1", trace);
    auto same2 = std::make_unique<Tracer>(w.world, FramePhase::Players, "same 2", trace);
    Tracer ads(w.world, FramePhase::Ads, "ads", trace, 5);
    w.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"ads", "first", "same 1", "same 2", "late"}));
    trace.clear();
    first.reset();
    auto second = std::make_unique<Tracer>(w.world, FramePhase::Players, "first again", trace, -1);
    w.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"~first", "ads", "first again", "same 1", "same 2",
                                               "late"}));
}

// The frame's start and end run once a frame around however many ticks it plays, and the
// end runs after a tick that switched the scene too, though the ticks after it do not.
TEST(FrameTest, TheFramesStartAndEndRunOnceAroundItsTicks) {
    std::vector<std::string> trace;
    test::CoreWorld w;
    w.files.Write("scenes/Next.json", R"({"entities": []})");
    Tracer start(w.world, FramePhase::FrameStart, "start", trace);
    Tracer ads(w.world, FramePhase::Ads, "tick", trace);
    Tracer end(w.world, FramePhase::FrameEnd, "end", trace);
    w.world.SetSpeed(3);
    w.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "tick", "tick", "tick", "end"}));
    trace.clear();
    w.world.LoadScene("Next");
    w.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "tick", "end"}));
}

// A host's step of several frames: each frame runs its speed's ticks (one while paused), and the
// step draws once, its very last tick, when it is shown on a world that draws; a frame system
// that ends the step makes its frame the last, which is then not drawn.
TEST(FrameTest, AStepRunsFramesTimesSpeedTicksAndDrawsOnlyItsLastTick) {
    struct Case {
        const char* name;
        int frames, speed;
        bool paused, shown, headless;
        int endAfter;  // the frame whose end ends the step; 0 for none
        int played;
        const char* trace;  // [ frame start, t tick, D drawn, ] frame end
    };
    const Case cases[] = {
        {"double speed, shown", 3, 2, false, true, false, 0, 3, "[tt][tt][ttD]"},
        {"not shown", 3, 2, false, false, false, 0, 3, "[tt][tt][tt]"},
        {"a headless world", 2, 2, false, true, true, 0, 2, "[tt][tt]"},
        {"paused", 3, 2, true, true, false, 0, 3, "[t][t][tD]"},
        {"one frame at normal speed", 1, 1, false, true, false, 0, 1, "[tD]"},
        {"ended after its second frame", 4, 2, false, true, false, 2, 2, "[tt][tt]"},
        {"ended at its last frame", 2, 3, false, true, false, 2, 2, "[ttt][tttD]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string trace;
        int ends = 0;
        struct Mark : FrameSystem {
            Mark(World& w, FramePhase p, std::function<void(World&)> f)
                : FrameSystem(w, p), f(std::move(f)) {}
            void Run(World& w) override { f(w); }
            std::function<void(World&)> f;
        };
        test::CoreWorld w;
        Mark start(w.world, FramePhase::FrameStart, [&](World&) { trace += '['; });
        Mark tick(w.world, FramePhase::Players, [&](World&) { trace += 't'; });
        Mark draw(w.world, FramePhase::Render, [&](World&) { trace += 'D'; });
        Mark end(w.world, FramePhase::FrameEnd, [&](World& world) {
            trace += ']';
            if (++ends == c.endAfter) world.EndStep();
        });
        w.world.SetHeadless(c.headless);
        w.world.SetSpeed(c.speed);
        if (c.paused) w.world.Clock().SetTimeScale(0);
        EXPECT_EQ(w.world.Play(c.frames, 1.0f / 60, c.shown), c.played);
        EXPECT_EQ(trace, c.trace);
        // An ended step ends only itself: the next one plays in full.
        EXPECT_EQ(w.world.Play(2, 1.0f / 60, c.shown), 2);
    }
}

// Being made is all a system does to take part in the frame and to be found by type, and
// being destroyed all it does to leave: a frame after it is gone neither runs nor finds it.
TEST(FrameTest, ASystemTakesPartAndIsFoundFromWhenItIsMadeUntilItIsDestroyed) {
    struct Found : FrameSystem {
        Found(World& w, std::vector<std::string>& trace)
            : FrameSystem(w, FramePhase::Input), slot(w, this), trace(trace) {}
        void Run(World&) override { trace.push_back("run"); }
        ServiceSlot<Found> slot;
        std::vector<std::string>& trace;
    };
    std::vector<std::string> trace;
    test::CoreWorld w;
    EXPECT_EQ(w.world.Get<Found>(), nullptr);
    {
        Found found(w.world, trace);
        EXPECT_EQ(w.world.Get<Found>(), &found);
        w.Step(2);
        EXPECT_EQ(trace, (std::vector<std::string>{"run", "run"}));
    }
    EXPECT_EQ(w.world.Get<Found>(), nullptr);
    w.Step();
    EXPECT_EQ(trace.size(), 2u);
}

// Removals and the scene switch are phases of their own, after drawing: a system placed in
// one sees the world as the world's own work of that phase left it.
TEST(FrameTest, RemovalsAndTheSceneSwitchAreTheLastPhasesOfATick) {
    struct Look : FrameSystem {
        Look(World& w, FramePhase p, std::vector<std::string>& seen)
            : FrameSystem(w, p), seen(seen) {}
        void Run(World& w) override {
            seen.push_back(std::to_string(w.Entities().size()) + " in '" + w.SceneName() + "'");
        }
        std::vector<std::string>& seen;
    };
    std::vector<std::string> seen;
    test::CoreWorld w;
    w.files.Write("scenes/Next.json",
                  R"({"entities": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
    Look render(w.world, FramePhase::Render, seen);
    Look removals(w.world, FramePhase::Removals, seen);
    Look switched(w.world, FramePhase::SceneSwitch, seen);
    w.world.SetHeadless(false);
    Counter& gone = Make(w.world, "Gone");
    Make(w.world, "Stays");
    w.Step();
    seen.clear();
    w.world.Destroy(&gone.GetEntity());
    w.world.LoadScene("Next");
    w.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"2 in ''", "1 in ''", "3 in 'Next'"}));
}

TEST(FrameTest, TheAdsPhaseHoldsTheGameClockForItsFrameOnly) {
    std::vector<std::string> trace;
    test::CoreWorld w;
    auto& ads = w.world.Own(std::make_unique<Tracer>(w.world, FramePhase::Ads, "ads", trace));
    w.world.Frame(0.25f);
    EXPECT_FLOAT_EQ(w.world.Clock().Now(), 0.25f);
    ads.holdClock = true;
    w.world.Frame(0.25f);
    EXPECT_FLOAT_EQ(w.world.Clock().Now(), 0.25f);
    EXPECT_FLOAT_EQ(w.world.RealFrameSeconds(), 0.25f);
    ads.holdClock = false;
    w.world.Frame(0.5f);
    EXPECT_FLOAT_EQ(w.world.Clock().Now(), 0.75f);
}

TEST(FrameTest, TheBackgroundAndForegroundEventsReachActiveBehavioursOnly) {
    test::CoreWorld w;
    Counter* on = &Make(w.world, "On");
    Counter* sleeping = &Make(w.world, "Off");
    sleeping->GetEntity().SetActive(false);
    w.Step();
    w.world.GoToBackground();
    EXPECT_EQ(on->backgrounds, 1);
    EXPECT_EQ(sleeping->backgrounds, 0);
    EXPECT_EQ(on->foregrounds, 0);
    w.world.ComeToForeground();
    EXPECT_EQ(on->foregrounds, 1);
    EXPECT_EQ(sleeping->foregrounds, 0);
    EXPECT_EQ(on->backgrounds, 1);
}

// Two worlds built alike; then each kind of change must move the hash, and only those.
TEST(FrameTest, TheStateHashSeesNamesPlacesFlagsBehavioursAndRandomState) {
    struct Twin {
        test::CoreWorld w;
        Entity* a;
        Entity* b;
        Counter* counter;
        Twin() {
            w.world.Rng().Seed(5);
            a = w.world.NewEntity("A");
            b = w.world.NewEntity("B");
            b->SetParent(a, false);
            counter = &b->Add<Counter>();
            w.world.MakeLiveAll({a});
            a->GetTransform().SetLocalPosition({1, 2, 0});
            w.Step(3);
        }
    };
    Twin one, two;
    ASSERT_EQ(one.w.world.StateHash(), two.w.world.StateHash());
    const uint32_t same = one.w.world.StateHash();

    struct Change {
        const char* what;
        void (*apply)(Twin&);
        bool moves;
    };
    const Change changes[] = {
        {"a position", [](Twin& t) { t.a->GetTransform().SetLocalPosition({1, 2.5f, 0}); }, true},
        {"a rotation", [](Twin& t) { t.a->GetTransform().SetLocalRotation(90); }, true},
        {"a name", [](Twin& t) { t.b->SetName("C"); }, true},
        {"an active flag", [](Twin& t) { t.b->SetActive(false); }, true},
        {"a behaviour's state", [](Twin& t) { t.counter->number = 3; }, true},
        {"the random state", [](Twin& t) { t.w.world.Rng().Next(); }, true},
        {"the effects' random state", [](Twin& t) { t.w.world.VisualRng().Next(); }, true},
        {"minus zero", [](Twin& t) { t.a->GetTransform().SetLocalRotation(-0.0f); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Twin t;
        c.apply(t);
        EXPECT_EQ(t.w.world.StateHash() != same, c.moves);
    }

    // An inactive entity counts by name and flag only: where it stands does not matter.
    one.b->SetActive(false);
    two.b->SetActive(false);
    two.b->GetTransform().SetLocalPosition({9, 9, 0});
    two.counter->number = 7;
    EXPECT_EQ(one.w.world.StateHash(), two.w.world.StateHash());
}

}  // namespace
}  // namespace hw
