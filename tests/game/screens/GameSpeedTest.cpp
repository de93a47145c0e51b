// The HUD's game speed button: at double speed a frame runs two game ticks, so
// a battle at x2 for N frames is the battle at x1 for 2N frames; physics steps
// stay the fixed length; pause keeps the chosen speed for the resume; the result
// boards, a tutorial page and every new battle run at x1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/scene/FrameSystem.h"
#include "engine/ui/Image.h"
#include "game/battle/GameController.h"
#include "game/screens/UIManager.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

constexpr float kFrame = hw::test::GameWorld::kFrame;

struct Battle {
    explicit Battle(int level, uint64_t seed = 5) : g(seed) {
        g.prefs.SetInt("Level", level);
        ok = g.Load("GamePlay");
        g.Step();
        ui = g.world().Get<UIManager>();
        gc = g.world().Get<GameController>();
        ok = ok && ui && gc;
    }
    std::string Picture(const char* path) {
        hw::Sprite* s = g.Find(path)->GetComponent<hw::Image>()->GetSprite();
        return s ? s->Path() : "";
    }
    hw::test::GameWorld g;
    bool ok = false;
    UIManager* ui = nullptr;
    GameController* gc = nullptr;
};

// The same pointer, at the same game time, in both battles: held on the field
// from one moment, moved along the enemies' path, let go later.
void Finger(Battle& b, int tick) {
    // tick counts x1 frames since the speed was chosen; called on even ticks.
    if (tick == 0) b.g.PressAtScreen({520, 150});
    if (tick % 40 == 0) b.g.MoveToScreen({420.0f + static_cast<float>(tick % 200), 140});
    if (tick == 900) b.g.Release();
}

// Plays level 4 with seed 5: three seconds at x1, then `frames` frames at `speed`
// with the same finger at the same game times. Returns the fingerprint after every
// hundred frames of x2 (two hundred of x1). The game's singletons belong to one
// battle at a time, so the battles run one after the other.
std::vector<uint32_t> PlaySpedUp(int speed, int frames, int* kills, int* wall) {
    Battle b(4);
    std::vector<uint32_t> seen;
    if (!b.ok) return seen;
    b.g.RunFor(3);
    seen.push_back(b.g.world().StateHash());
    if (speed == 2) b.ui->ToggleSpeed();
    if (b.ui->GameSpeed() != speed) return {};
    for (int frame = 0; frame < frames; ++frame) {
        // Input reaches a frame before its first tick: the x1 battle hears it on
        // the even frames, the x2 battle on every one.
        const int tick = frame * speed;
        if (speed == 2 || frame % 2 == 0) Finger(b, tick / 2 * 2);
        b.g.Step();
        if ((tick + speed) % 200 == 0) seen.push_back(b.g.world().StateHash());
    }
    seen.push_back(static_cast<uint32_t>(b.g.Now() * 1000));
    // Still running at the speed chosen: the battle has not ended.
    EXPECT_EQ(b.ui->GameSpeed(), speed);
    *kills = b.gc->EnemiesDead();
    *wall = b.gc->WallHP();
    return seen;
}

TEST(GameSpeedTest, NFramesAtDoubleSpeedAreTwoNFramesAtNormalSpeed) {
    constexpr int kFrames = 600;  // 20 s of game time at x2, all of it before the battle ends
    int kills = 0, wall = 0;
    const std::vector<uint32_t> normal = PlaySpedUp(1, 2 * kFrames, &kills, &wall);
    const std::vector<uint32_t> fast = PlaySpedUp(2, kFrames, &kills, &wall);
    ASSERT_EQ(normal.size(), 2u + kFrames / 100);
    ASSERT_EQ(fast.size(), normal.size());
    for (std::size_t i = 0; i < normal.size(); ++i)
        EXPECT_EQ(fast[i], normal[i]) << "after " << i * 100 << " frames at x2";
    EXPECT_GT(kills, 0) << "the finger fought";
    EXPECT_LT(wall, 100) << "the enemies fought back";
}

// Records the length of every fixed physics step.
struct StepLog : hw::FrameSystem {
    explicit StepLog(hw::World& w) : FrameSystem(w, hw::FramePhase::Physics) {}
    void FixedStep(hw::World&, float dt) override { steps.push_back(dt); }
    std::vector<float> steps;
};

TEST(GameSpeedTest, DoubleSpeedTakesTwiceTheFixedStepsNeverALongerOne) {
    Battle b(4);
    ASSERT_TRUE(b.ok);
    StepLog log(b.g.world());
    b.g.RunFor(2);
    const std::size_t normalSteps = log.steps.size();
    const float t0 = b.g.Now();
    b.g.Click("HUD/SpeedBtn");
    ASSERT_EQ(b.ui->GameSpeed(), 2);
    EXPECT_EQ(b.Picture("HUD/SpeedBtn"), "sprites/ui_speed_2.svg");
    log.steps.clear();
    const float t1 = b.g.Now();
    b.g.RunFor(2);
    EXPECT_NEAR(b.g.Now() - t1, 4, 2 * kFrame) << "two seconds of frames are four of game time";
    EXPECT_NEAR(static_cast<float>(log.steps.size()), 2.0f * normalSteps, 2);
    for (float dt : log.steps) ASSERT_FLOAT_EQ(dt, hw::World::kFixedStep);
    EXPECT_GT(t1, t0);
}

TEST(GameSpeedTest, PauseStopsEverythingAndResumeReturnsToTheChosenSpeed) {
    Battle b(4);
    ASSERT_TRUE(b.ok);
    b.g.RunFor(1);
    b.g.Click("HUD/SpeedBtn");
    b.g.Click("HUD/PauseBtn");
    const float paused = b.g.Now();
    const uint32_t state = b.g.world().StateHash();
    b.g.RunFor(3);
    EXPECT_FLOAT_EQ(b.g.Now(), paused);
    EXPECT_EQ(b.g.world().StateHash(), state) << "nothing moves while paused";
    b.g.Click("HUD/SpeedBtn");
    EXPECT_EQ(b.ui->GameSpeed(), 2) << "the button does nothing on the pause board";
    b.g.Click("HUD/PauseBoard/Resume");
    EXPECT_EQ(b.ui->GameSpeed(), 2);
    EXPECT_EQ(b.Picture("HUD/SpeedBtn"), "sprites/ui_speed_2.svg");
    const float resumed = b.g.Now();
    b.g.Step(30);
    EXPECT_NEAR(b.g.Now() - resumed, 60 * kFrame, kFrame / 10);

    // And back to x1 with a second press.
    b.g.Click("HUD/SpeedBtn");
    EXPECT_EQ(b.ui->GameSpeed(), 1);
    EXPECT_EQ(b.Picture("HUD/SpeedBtn"), "sprites/ui_speed_1.svg");
}

TEST(GameSpeedTest, BoardsTutorialsAndEveryNewBattleRunAtNormalSpeed) {
    struct Case {
        const char* name;
        int outcome;  // 0 lost, 1 won, 2 the last level won
    } cases[] = {{"lost", 0}, {"won", 1}, {"last level won", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Battle b(4);
        ASSERT_TRUE(b.ok);
        b.g.Click("HUD/SpeedBtn");
        ASSERT_EQ(b.ui->GameSpeed(), 2);
        if (c.outcome == 2)
            b.ui->PrepareShowFinalNotify();
        else
            b.ui->PrepareShowEndGameNotify(c.outcome == 1);
        EXPECT_EQ(b.ui->GameSpeed(), 1);
        EXPECT_EQ(b.Picture("HUD/SpeedBtn"), "sprites/ui_speed_1.svg");
        // The board comes after a second of game time at x1.
        const float over = b.g.Now();
        b.g.Step(30);
        EXPECT_NEAR(b.g.Now() - over, 30 * kFrame, kFrame / 10);
        b.g.Click("HUD/SpeedBtn");
        EXPECT_EQ(b.ui->GameSpeed(), 1) << "no speed-up once the battle is over";
    }

    // A tutorial page holds the battle at x1, and a battle loaded after x2 starts at x1.
    {
        Battle first(1);
        ASSERT_TRUE(first.ok);
        ASSERT_TRUE(first.ui->TutorialShown());
        first.ui->ToggleSpeed();
        EXPECT_EQ(first.ui->GameSpeed(), 1);
    }
    Battle again(4);
    ASSERT_TRUE(again.ok);
    again.ui->ToggleSpeed();
    ASSERT_EQ(again.ui->GameSpeed(), 2);
    // The battle's own coins mark the old scene: a fresh battle starts from the saved ones.
    // (The new HUD may well sit at the old one's address once that is freed.)
    again.g.world().Get<GameController>()->SetCurrentCoin(12345);
    again.ui->RestartGame();
    again.g.Step(2);
    ASSERT_TRUE(again.g.world().SceneName() == "GamePlay");
    ASSERT_TRUE(again.g.world().Get<GameController>() && again.g.world().Get<UIManager>());
    ASSERT_NE(again.g.world().Get<GameController>()->CurrentCoin(), 12345)
        << "the battle was not loaded again";
    EXPECT_EQ(again.g.world().Get<UIManager>()->GameSpeed(), 1);
    EXPECT_EQ(again.g.world().Speed(), 1);
}

}  // namespace
}  // namespace game
