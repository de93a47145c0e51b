// The enemy kinds the level table sends. Each kind is one line of HW_ENEMY_KINDS;
// everything else about it (its look, its behaviour, its hit points, its coins) is
// its template, named in the battle scene by the kind's field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/data/Fields.h"

// KIND(value, the battle controller's field naming its template, the entity its clones live under).
// The value's name is the kind's name in the level table, and the order is the pools' order.
#define HW_ENEMY_KINDS(KIND)                                              \
    KIND(NORMAL_ON_GROUND, "normalOnGround", "Normal On Ground Pool")     \
    KIND(BIG_ON_GROUND, "bigOnGround", "Big On Ground Pool")              \
    KIND(MELEE_ON_GROUND, "meleeOnGround", "Melee On Ground Pool")        \
    KIND(BOOM, "boom", "Boom Pool")                                       \
    KIND(NORMAL_ON_AIR, "normalOnAir", "Normal On Air Pool")              \
    KIND(BIG_ON_AIR, "bigOnAir", "Big On Air Pool")                       \
    KIND(SHIP, "ship", "Ship Pool")                                       \
    // a new kind is one more line above this one

namespace game {

enum class EnemyType : int32_t {
#define HW_ENEMY_KIND_VALUE(value, field, root) value,
    HW_ENEMY_KINDS(HW_ENEMY_KIND_VALUE)
#undef HW_ENEMY_KIND_VALUE
};

struct EnemyKind {
    EnemyType type;
    const char* name;   // in the level table
    const char* field;  // in the battle scene
    const char* root;   // the entity the kind's clones live under
};

inline constexpr EnemyKind kEnemyKinds[] = {
#define HW_ENEMY_KIND_ROW(value, field, root) {EnemyType::value, #value, field, root},
    HW_ENEMY_KINDS(HW_ENEMY_KIND_ROW)
#undef HW_ENEMY_KIND_ROW
};
inline constexpr int kEnemyKindCount = static_cast<int>(std::size(kEnemyKinds));

namespace detail {
constexpr bool Same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
// Two kinds sharing a field or a root would share one template or one pool in silence.
constexpr bool KindsApart() {
    for (int i = 0; i < kEnemyKindCount; ++i)
        for (int j = i + 1; j < kEnemyKindCount; ++j)
            if (Same(kEnemyKinds[i].field, kEnemyKinds[j].field) || Same(kEnemyKinds[i].root, kEnemyKinds[j].root))
                return false;
    return true;
}
}  // namespace detail
static_assert(detail::KindsApart(), "every enemy kind needs its own scene field and pool root");

// The kind's row, or null for a value outside the table.
constexpr const EnemyKind* KindOf(EnemyType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kEnemyKindCount ? &kEnemyKinds[i] : nullptr;
}

}  // namespace game

template <>
struct hw::EnumNames<game::EnemyType> {
    static constexpr auto values = [] {
        std::array<std::pair<const char*, game::EnemyType>, game::kEnemyKindCount> names{};
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = {game::kEnemyKinds[i].name, game::kEnemyKinds[i].type};
        return names;
    }();
};
