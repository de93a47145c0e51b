// The level table: a level is a list of phases, each a run of enemies of one kind.
#pragma once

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

}  // namespace game
