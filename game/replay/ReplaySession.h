// Recording a session and playing it back. Both see where each frame begins and ends
// (the frame's start and end phases); the input's tap tells the recorder every pointer
// event the scene gets, whether from the platform before the frame or from the autoplay
// player during it. The player puts the same events back at the same points, frame by
// frame, and compares the state hash after every frame with the recorded one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/input/Input.h"
#include "engine/scene/FrameSystem.h"
#include "game/replay/ReplayFile.h"

namespace hw {
class World;
}

namespace game {

class ReplayRecorder {
  public:
    // header: version, seed, ads, first scene, saved progress and who reports battles.
    ReplayRecorder(hw::World& world, Replay header);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // A battle's report came in during this frame: its hash is kept in full.
    void BattleEnded() { battleEnd_ = true; }
    // The platform sent the game to the background, or brought it back (before the frame).
    void Background();
    void Foreground();

    const Replay& Recording() const { return replay_; }

    // What the input gives the scene, as it gives it.
    void Queued(int kind, hw::PointerId id, hw::Vec2 ref);
    void CoverPressed(hw::Vec2 ref);

  private:
    void Add(ReplayEvent e);
    // The frame begins with the world's frame time, and ends with its hash.
    void FrameStarting(hw::World& world);
    void FrameDone(hw::World& world);

    hw::World& world_;
    Replay replay_;
    ReplayFrame pending_;
    bool inFrame_ = false;
    int64_t firstTick_ = 0;
    bool battleEnd_ = false;
    hw::PhaseHook<ReplayRecorder, &ReplayRecorder::FrameStarting> start_{
        world_, hw::FramePhase::FrameStart, *this};
    hw::PhaseHook<ReplayRecorder, &ReplayRecorder::FrameDone> done_{
        world_, hw::FramePhase::FrameEnd, *this};
    hw::Subscription queued_;
    hw::Subscription coverPressed_;
};

// Runs in the players' phase of every game tick, where the autoplay player pressed.
class ReplayPlayer : public hw::FrameSystem {
  public:
    ReplayPlayer(hw::World& world, const Replay& replay);
    ~ReplayPlayer() override;
    // Its place in the players' phase: a watcher that reports battles goes before it.
    static constexpr int kOrder = 1;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    bool Done() const { return next_ >= replay_.frames.size(); }
    std::size_t Frames() const { return replay_.frames.size(); }
    // The frame time to run the next frame with, as it was recorded.
    float FrameTime() const { return replay_.frames[next_].dt; }
    // A battle's report came in during this frame.
    void BattleEnded() { battleEnd_ = true; }
    // Once the state differs from the recording after a frame: what differed, at which
    // frame; empty until then.
    const std::string& Failure() const { return failure_; }

    void Run(hw::World& world) override;

  private:
    // Before the frame: puts back what the platform delivered before it.
    void FrameStarting(hw::World& world);
    // After the frame: compares it with the recording.
    void FrameDone(hw::World& world);
    bool Matches(bool battleEnded, std::string& error);

    hw::World& world_;
    const Replay& replay_;
    std::size_t next_ = 0;  // the frame being played
    int64_t firstTick_ = 0;
    bool battleEnd_ = false;
    std::string failure_;
    hw::PhaseHook<ReplayPlayer, &ReplayPlayer::FrameStarting> start_{
        world_, hw::FramePhase::FrameStart, *this};
    hw::PhaseHook<ReplayPlayer, &ReplayPlayer::FrameDone> done_{world_, hw::FramePhase::FrameEnd,
                                                                *this};
};

}  // namespace game
