// Game time: scaled seconds since the world started. Both the frame time and the
// clock stand still at time scale 0, which is how the game pauses.
#pragma once

#include <cstdint>

namespace hw {

class GameClock {
  public:
    // Seconds of game time of the current frame.
    float Now() const { return static_cast<float>(now_); }
    double NowPrecise() const { return now_; }
    // Scaled length of the current frame.
    float DeltaTime() const { return delta_; }
    float UnscaledDeltaTime() const { return unscaledDelta_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    int64_t Frame() const { return frame_; }

    void BeginFrame(float realSeconds) {
        unscaledDelta_ = realSeconds;
        delta_ = realSeconds * timeScale_;
        now_ += delta_;
        ++frame_;
    }

  private:
    double now_ = 0;
    float delta_ = 0;
    float unscaledDelta_ = 0;
    float timeScale_ = 1;
    int64_t frame_ = 0;
};

}  // namespace hw
