// Numbers as the HUD shows them: floats in the general single-precision form
// ("250", "12.5", "1.234568E+07") and plain integers. The char* versions never
// touch the heap, so a score label can change every hit without allocating.
#pragma once

#include <cstddef>
#include <string>

namespace hw {

// Longest text either function can produce, without the terminating NUL.
constexpr std::size_t kMaxNumberText = 15;

// Writes at most cap - 1 characters and a NUL (when cap > 0). Returns the length
// of the whole text, which is more than cap - 1 when it was cut short.
std::size_t FormatFloat(float v, char* out, std::size_t cap);
std::string FormatFloat(float v);

std::size_t FormatInt(int v, char* out, std::size_t cap);
std::string FormatInt(int v);

}  // namespace hw
