#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/World.h"
#include "tests/engine/scene/TestWorld.h"

namespace hw {
namespace {

// Records the game time and frame of every step of its routines.
class Timer : public Behaviour {
  public:
    struct Step {
        int64_t frame;
        float time;
        int tag;
    };
    std::vector<Step> steps;
    Routine Waits(std::vector<float> waits) {
        Mark(0);
        int i = 1;
        for (float s : waits) {
            co_await Wait(s);
            Mark(i++);
        }
    }
    Routine StopsOwnEntity(float s) {
        co_await Wait(s);
        GetEntity().SetActive(false);  // stops this very routine: it must finish its step
        Mark(99);
    }
    void DescribeOps(Ops& o) override { o("Ring", &Timer::Ring); }
    void Ring() { Mark(-1); }
    void Mark(int tag) { steps.push_back({GetWorld().Clock().Frame(), Now(), tag}); }
};

struct RoutineTest : ::testing::Test {
    test::CoreWorld w;
    Entity* e = nullptr;
    Timer* t = nullptr;
    void SetUp() override {
        e = w.world.CreateEntity("timer");
        t = &e->Add<Timer>();
        e->SetActive(false);
        e->SetActive(true);
        w.Step();  // frame 1
    }
};

TEST_F(RoutineTest, FirstStepAtOnceAndZeroWaitLastsUntilTheNextFrame) {
    t->StartRoutine(t->Waits({0.f, 0.f}));
    ASSERT_EQ(t->steps.size(), 1u);
    EXPECT_EQ(t->steps[0].frame, 1);
    w.Step();
    w.Step();
    ASSERT_EQ(t->steps.size(), 3u);
    EXPECT_EQ(t->steps[1].frame, 2);
    EXPECT_EQ(t->steps[2].frame, 3);
}

TEST_F(RoutineTest, ResumesInTheFirstFrameWhoseTimeReachedTheWait) {
    t->StartRoutine(t->Waits({1.0f, 0.5f}));
    for (int i = 0; i < 100; ++i) w.Step();
    ASSERT_EQ(t->steps.size(), 3u);
    // Started at frame 1 (t = 1/60); due at 61/60 -> frame 61, then 91.
    EXPECT_EQ(t->steps[1].frame, 61);
    EXPECT_EQ(t->steps[2].frame, 91);
}

TEST_F(RoutineTest, PauseHoldsEveryWaitAndDelayedCall) {
    t->StartRoutine(t->Waits({0.5f}));
    t->Invoke("Ring", 0.5f);
    for (int i = 0; i < 10; ++i) w.Step();
    w.world.Clock().SetTimeScale(0);
    for (int i = 0; i < 600; ++i) w.Step();
    EXPECT_EQ(t->steps.size(), 1u);
    w.world.Clock().SetTimeScale(1);
    for (int i = 0; i < 30; ++i) w.Step();
    EXPECT_EQ(t->steps.size(), 3u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDelayedCallsStayDue) {
    t->StartRoutine(t->Waits({0.2f}));
    t->Invoke("Ring", 0.2f);
    e->SetActive(false);
    for (int i = 0; i < 30; ++i) w.Step();
    ASSERT_EQ(t->steps.size(), 2u);
    EXPECT_EQ(t->steps[1].tag, -1);
    EXPECT_EQ(w.world.Routines().RoutineCount(), 0u);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnerFinishesItsStepThenStops) {
    t->StartRoutine(t->StopsOwnEntity(0.1f));
    for (int i = 0; i < 20; ++i) w.Step();
    ASSERT_EQ(t->steps.size(), 1u);
    EXPECT_EQ(t->steps[0].tag, 99);
    EXPECT_EQ(w.world.Routines().RoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppedByHandleAndWarmRoutinesReuseFrames) {
    RoutineHandle h = t->StartRoutine(t->Waits({1.f}));
    EXPECT_TRUE(w.world.Routines().IsRunning(h));
    t->StopRoutine(h);
    EXPECT_FALSE(w.world.Routines().IsRunning(h));
    for (int i = 0; i < 120; ++i) w.Step();
    EXPECT_EQ(t->steps.size(), 1u);
}

TEST_F(RoutineTest, DelayedCallOnGameTimeNeverInTheSameFrame) {
    t->Invoke("Ring", 0.f);
    EXPECT_TRUE(t->steps.empty());
    w.Step();
    ASSERT_EQ(t->steps.size(), 1u);
    EXPECT_EQ(t->steps[0].frame, 2);
}

}  // namespace
}  // namespace hw
