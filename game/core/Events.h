// Event kinds and effect kinds, the selector of the hub's raise operations.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/data/Fields.h"

namespace game {

enum class Events : int32_t {
    HAND_DOWN = 0,
    HAND_UP = 1,
    HELPER_DETECT_ENEMY = 2,
    ENEMY_DISAPPEAR_AWAY_HELPER_VISION = 3,
    EXPLODE = 4,
    ENEMY_BULLET_COLLIDE = 5,
    HUMAN_BULLET_COLLIDE = 6,
    LOSE = 7,
};

}  // namespace game
