// The level table: a level is a list of phases, each a run of enemies of one kind.
#pragma once

#include <cstddef>
#include <vector>

#include "game/battle/EnemyType.h"
#include "game/core/Common.h"

namespace game {

struct Phase {
    EnemyType type = EnemyType::NORMAL_ON_GROUND;
    float timeDelay = 0;   // seconds before the phase's first enemy
    int enemyAmount = 0;   // enemies of the phase
    float spawnRate = 0;   // seconds between two enemies of the phase
    void Describe(Fields& f) {
        f("type", type);
        f("timeDelay", timeDelay, Range(0, 600));
        f("enemyAmount", enemyAmount, Range(0, 1000));
        f("spawnRate", spawnRate, Range(0, 600));
    }
};

struct Level {
    std::vector<Phase> phases;
    void Describe(Fields& f) { f("phases", phases); }
};

// The level numbered `number` of a table (the first is 1), or null outside it.
inline const Level* LevelNumbered(const std::vector<Level>& levels, int number) {
    if (number < 1 || static_cast<std::size_t>(number) > levels.size()) return nullptr;
    return &levels[static_cast<std::size_t>(number - 1)];
}

// When a level sends its enemies, one step at a time: wait `wait` seconds, then
// send one enemy of `type` (a phase of no enemies is a wait alone). The battle
// waits through these steps and the pools count ahead by them, so what is made
// ready is what comes. Allocates nothing.
class Waves {
  public:
    struct Step {
        float wait = 0;
        bool sends = false;
        EnemyType type = EnemyType::NORMAL_ON_GROUND;
    };
    explicit Waves(const Level& level) : phases_(&level.phases) {}
    // The next step, or false after the last.
    bool Next(Step& step) {
        if (phase_ >= phases_->size()) return false;
        const Phase& p = (*phases_)[phase_];
        // A phase's first enemy comes after its delay, each other one after the rate.
        step.wait = sent_ == 0 ? p.timeDelay : p.spawnRate;
        step.sends = p.enemyAmount > 0;
        step.type = p.type;
        if (++sent_ >= p.enemyAmount) {
            ++phase_;
            sent_ = 0;
        }
        return true;
    }

  private:
    const std::vector<Phase>* phases_;
    std::size_t phase_ = 0;
    int sent_ = 0;
};

}  // namespace game
