// Counts heap allocations, for the tests that hold a warm frame to none and the
// benchmarks that report them per frame. A program that counts links
// hw_alloc_counter, which replaces its global allocation functions; nothing else
// should link it, since sanitizers then no longer see new and delete paired.
#pragma once

#include <cstddef>

namespace hw::test {

// Counts the blocks taken through operator new (every form) while it lives: by
// default only those of this thread, which is the code under test; with
// Threads::All those of every thread (a mixer thread must not allocate either).
class AllocCounter {
  public:
    enum class Threads { This, All };

    explicit AllocCounter(Threads threads = Threads::This);
    ~AllocCounter();
    AllocCounter(const AllocCounter&) = delete;
    AllocCounter& operator=(const AllocCounter&) = delete;

    long Allocations() const;
    // Starts counting from zero again.
    void Reset();

  private:
    Threads threads_;
    long start_ = 0;
};

// The allocations `work` makes on this thread.
template <class F>
long AllocationsIn(F&& work) {
    AllocCounter count;
    work();
    return count.Allocations();
}

// Heap blocks the whole program has taken so far. Where the program keeps the C
// library's allocator, this counts malloc, calloc, realloc and the aligned forms,
// the way Box2D and SDL take their memory and the way operator new ends (aligned
// objects' through aligned_alloc); a sanitizer build keeps its
// own allocator, and there only operator new is counted.
long HeapBlocks();

// Called for each allocation counted on this thread: a breakpoint here
// (gdb: break hw::test::NoteAllocation) shows who allocates where nothing should.
void NoteAllocation(std::size_t bytes);

}  // namespace hw::test
