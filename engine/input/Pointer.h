// Who a press belongs to: the mouse, or one finger of a touch screen. Every finger
// is a pointer of its own, so a finger can hold the field while another presses a
// button, and lifting one does not end the other's press.
#pragma once

#include <cstdint>

namespace hw {

using PointerId = uint8_t;
// The mouse; also the pointer of injected presses (the autoplay player, tests) unless
// they name another.
inline constexpr PointerId kMousePointer = 0;
// The mouse and up to ten fingers at once: an eleventh finger is not followed.
inline constexpr int kMaxPointers = 11;

// What the player presses with, for texts that tell them how to play.
enum class PointerKind : uint8_t { Mouse, Touch };

}  // namespace hw
