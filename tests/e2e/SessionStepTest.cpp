// What one Step of a session plays: the host's frames, each of the game speed's ticks, on the
// fixed frame time when the run is not watched at its pace, and one drawing, the step's last
// tick. A headless run draws only the frame it saves, and a step stops at the run's last frame
// so that the frame saved is the one drawn. And what a host hears of the frames: that saving
// has started to fail, once until it works again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"
#include "run/Options.h"
#include "run/Session.h"

namespace {

// Draws off screen, so that what the session has drawn can be counted without a display.
class StepHost : public run::Host {
  public:
    explicit StepHost(int framesPerStep) : framesPerStep_(framesPerStep) {}
    void Report(const std::string& line) override { reports.push_back(line); }
    int StartEngine(hw::World& world, hw::EngineOptions engine, std::string* note) override {
        engine.offscreen = true;
        engine.width = hw::Renderer::kReferenceWidth;
        engine.height = hw::Renderer::kReferenceHeight;
        std::string error;
        return hw::InstallEngine(world, engine, &error, note) ? 0 : 1;
    }
    bool HasThreads() const override { return false; }
    int FramesPerStep() const override { return framesPerStep_; }
    std::unique_ptr<hw::PreferenceStore> OpenSave() override {
        auto store = std::make_unique<Refusing>();
        save = store.get();
        return store;
    }
    void SaveFailing(const std::string& reason) override { saveFailures.push_back(reason); }
    // A save whose writes can be made to fail.
    struct Refusing : hw::MemoryPreferenceStore {
        bool Unsaved() const override { return refusing; }
        std::string UnsavedReason() const override { return refusing ? "the disk is full" : ""; }
        bool Flush() override { return !refusing; }
        bool refusing = false;
    };
    Refusing* save = nullptr;
    std::vector<std::string> reports;
    std::vector<std::string> saveFailures;

  private:
    int framesPerStep_;
};

// Counts the world's ticks and frames, and notes the tick each drawing came in.
struct TickCounter {
    struct Count : hw::FrameSystem {
        Count(hw::World& w, hw::FramePhase p, std::function<void()> f)
            : FrameSystem(w, p), f(std::move(f)) {}
        void Run(hw::World&) override { f(); }
        std::function<void()> f;
    };
    explicit TickCounter(hw::World& w)
        : tick(w, hw::FramePhase::Players, [this] { ++ticks; }),
          draw(w, hw::FramePhase::Render, [this] { drawnAt.push_back(ticks); }),
          end(w, hw::FramePhase::FrameEnd, [this] { ++frames; }) {}
    int ticks = 0;
    int frames = 0;
    std::vector<int> drawnAt;
    Count tick, draw, end;
};

TEST(SessionStepTest, AStepPlaysTheHostsFramesAtTheGameSpeedAndDrawsItsLastTickOnce) {
    struct Case {
        const char* name;
        bool headless;
        int framesPerStep;
        std::optional<int64_t> frames;  // --frames
        std::vector<bool> steps;         // what each Step returns
        int ticks, framesPlayed;
        std::vector<int> drawnAt;
    };
    const Case cases[] = {
        // The page's autoplay player: shown, several frames to each animation frame.
        {"shown, three frames a step", false, 3, std::nullopt, {true, true}, 12, 6, {6, 12}},
        // The last step is cut to the two frames left, and its last one is the frame saved.
        {"headless, --frames 8", true, 3, 8, {true, true, false}, 16, 8, {16}},
        {"headless, one frame a step, --frames 3", true, 1, 3, {true, true, false}, 6, 3, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run::Options options;
        options.headless = c.headless;
        options.frames = c.frames;
        options.mute = true;
        StepHost host(c.framesPerStep);
        int status = -1;
        auto session = run::Session::Start(options, host, &status);
        ASSERT_NE(session, nullptr) << (host.reports.empty() ? "" : host.reports.front());
        hw::World& world = session->GetWorld();
        world.SetSpeed(2);
        TickCounter count(world);
        const double start = world.Clock().Now();
        std::vector<bool> steps;
        for (std::size_t i = 0; i < c.steps.size(); ++i) steps.push_back(session->Step());
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(count.ticks, c.ticks);
        EXPECT_EQ(count.frames, c.framesPlayed);
        EXPECT_EQ(count.drawnAt, c.drawnAt);
        // Not watched at its pace (several frames a step, or headless): the fixed frame
        // time, whatever the real time between the steps.
        EXPECT_NEAR(world.Clock().Now() - start, c.ticks * hw::World::kFixedFrame, 1e-4);
        EXPECT_EQ(session->Finish(), 0);
    }
}

TEST(SessionStepTest, AHostHearsOnceWhenSavingStartsToFailAndAgainAfterItWorked) {
    run::Options options;
    options.headless = true;
    options.mute = true;
    StepHost host(1);
    int status = -1;
    auto session = run::Session::Start(options, host, &status);
    ASSERT_NE(session, nullptr) << (host.reports.empty() ? "" : host.reports.front());
    ASSERT_NE(host.save, nullptr);
    testing::internal::CaptureStderr();
    const std::vector<std::pair<bool, std::size_t>> steps = {
        {false, 0}, {true, 1}, {true, 1}, {false, 1}, {true, 2}};
    for (const auto& [refusing, heard] : steps) {
        host.save->refusing = refusing;
        ASSERT_TRUE(session->Step());
        EXPECT_EQ(host.saveFailures.size(), heard);
    }
    EXPECT_EQ(host.saveFailures, (std::vector<std::string>{"the disk is full", "the disk is full"}));
    host.save->refusing = false;
    EXPECT_EQ(session->Finish(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("progress could not be saved: the disk is full"), std::string::npos) << said;
}

}  // namespace
