// The seven enemy kinds; each kind's template carries its own behaviour.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/data/Fields.h"

namespace game {

enum class EnemyType : int32_t {
    NORMAL_ON_GROUND = 0,  // Enemy
    BIG_ON_GROUND = 1,     // Enemy
    MELEE_ON_GROUND = 2,   // EnemyMelee
    BOOM = 3,              // EnemyBoom
    NORMAL_ON_AIR = 4,     // Enemy
    BIG_ON_AIR = 5,        // Enemy
    SHIP = 6,              // EnemyShip
};

}  // namespace game

template <>
struct hw::EnumNames<game::EnemyType> {
    static constexpr std::pair<const char*, game::EnemyType> values[] = {
        {"NORMAL_ON_GROUND", game::EnemyType::NORMAL_ON_GROUND}, {"BIG_ON_GROUND", game::EnemyType::BIG_ON_GROUND},
        {"MELEE_ON_GROUND", game::EnemyType::MELEE_ON_GROUND},   {"BOOM", game::EnemyType::BOOM},
        {"NORMAL_ON_AIR", game::EnemyType::NORMAL_ON_AIR},       {"BIG_ON_AIR", game::EnemyType::BIG_ON_AIR},
        {"SHIP", game::EnemyType::SHIP}};
};
