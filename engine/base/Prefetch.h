// Asks for an object's memory ahead of the walk that reads it. A big battle's
// entities do not fit the caches, and a walk over pointers to them otherwise
// waits for each one in turn; asking a few steps ahead lets those waits overlap.
// It reads nothing and cannot fault, so a pointer to anything will do.
#pragma once

namespace hw {

constexpr int kCacheLine = 64;

// The `lines` cache lines that start at p.
inline void PrefetchLines(const void* p, int lines) {
    for (int i = 0; i < lines; ++i) __builtin_prefetch(static_cast<const char*>(p) + i * kCacheLine);
}

}  // namespace hw
