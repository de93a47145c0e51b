// Which game a replay belongs to: the version of how battles play.
#pragma once

#include <cstdint>

namespace game {

// Raised by every change that makes a battle play differently from the same input (a rule, a
// tuning number, the order of random draws, what the physics does with a step), whether or
// not the program's own version changes. A replay records it and is refused by a game that
// plays another version, up front, instead of drifting at its first different frame.
inline constexpr uint32_t kPlayVersion = 1;

}  // namespace game
