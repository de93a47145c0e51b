// Recording a session and playing it back. The host tells the recorder where each
// frame begins and ends; the input's tap tells it every pointer event the scene
// gets, whether from the platform before the frame or from the autoplay player
// during it. The player puts the same events back at the same points, frame by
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

class ReplayRecorder : public hw::Input::Tap {
  public:
    // header: version, seed, ads, first scene, saved progress and who reports battles.
    ReplayRecorder(hw::World& world, Replay header);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Around each call of the world's frame.
    void FrameStarting(float dt);
    void FrameDone();
    // A battle's report came in during this frame: its hash is kept in full.
    void BattleEnded() { battleEnd_ = true; }
    // The platform sent the game to the background, or brought it back (before the frame).
    void Background();
    void Foreground();

    const Replay& Recording() const { return replay_; }

    void Queued(int kind, hw::PointerId id, hw::Vec2 ref) override;
    void CoverPressed(hw::Vec2 ref) override;

  private:
    void Add(ReplayEvent e);

    hw::World& world_;
    Replay replay_;
    ReplayFrame pending_;
    bool inFrame_ = false;
    int64_t firstTick_ = 0;
    bool battleEnd_ = false;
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
    // Before the frame: puts back what the platform delivered before it, and returns
    // the frame time to run it with.
    float FrameStarting();
    // After the frame: false, with error saying at which frame, once the state
    // differs from the recording. battleEnded: a battle's report came in.
    bool FrameDone(bool battleEnded, std::string& error);

    void Run(hw::World& world) override;

  private:
    hw::World& world_;
    const Replay& replay_;
    std::size_t next_ = 0;  // the frame being played
    int64_t firstTick_ = 0;
};

}  // namespace game
