// Runs timed routines and delayed calls on game time, tied to their owners.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/time/GameClock.h"
#include "engine/time/Routine.h"

namespace hw {

class Behaviour;

class Scheduler {
  public:
    explicit Scheduler(const GameClock& clock) : clock_(clock) {
        // Room for a busy battle's routines and delayed calls, so that starting one
        // in the middle of play does not grow the lists (past this they still grow).
        routines_.reserve(kRoutinesAhead);
        calls_.reserve(kCallsAhead);
    }
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine's first step at once; keeps it if it waits.
    RoutineHandle Start(Behaviour* owner, Routine routine);
    void Stop(RoutineHandle h);
    void StopAll(const Behaviour* owner);
    bool IsRunning(RoutineHandle h) const;

    // Calls owner's registered operation opIndex once `delay` seconds of game time have passed.
    void Invoke(Behaviour* owner, int opIndex, float delay);
    void CancelInvokes(const Behaviour* owner);

    // Frame step: resumes routines whose wait is over and runs due calls.
    void RunDue();

    const GameClock& Clock() const { return clock_; }
    std::size_t RoutineCount() const;

  private:
    struct RoutineEntry {
        Routine::Handle handle;
        Behaviour* owner;
        uint32_t id;
        bool stopRequested;
        bool running;
    };
    struct CallEntry {
        Behaviour* owner;
        int op;
        double due;
        int64_t frame;
        bool alive;
    };
    void Destroy(RoutineEntry& e);
    void Release(RoutineEntry& e);  // destroys, or defers that while the routine runs
    void ResumeAt(std::size_t index);
    void Compact();
    // A wait counts as over a hair early, so that sums of frame times that land a
    // rounding error short of the due time do not cost a whole frame.
    static constexpr double kEpsilon = 1e-6;
    static constexpr std::size_t kRoutinesAhead = 512, kCallsAhead = 128;

    const GameClock& clock_;
    std::vector<RoutineEntry> routines_;
    std::vector<CallEntry> calls_;
    uint32_t nextId_ = 1;
    int walkDepth_ = 0;
};

}  // namespace hw
