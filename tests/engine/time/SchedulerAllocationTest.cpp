// A scheduler has room for a busy battle's delayed calls before the battle starts:
// asking for one in the middle of play takes no memory. This file replaces the
// global operator new of its test program with one that counts while a test asks
// it to, on the test's thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/time/GameClock.h"
#include "engine/time/Scheduler.h"

namespace {

thread_local bool counting = false;
long allocations = 0;

}  // namespace

void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace hw {
namespace {

long CountedInvokes(int count) {
    GameClock clock;
    Scheduler scheduler(clock);
    allocations = 0;
    counting = true;
    for (int i = 0; i < count; ++i) scheduler.Invoke(nullptr, 0, 1.0f + static_cast<float>(i));
    counting = false;
    return allocations;
}

TEST(SchedulerAllocation, DelayedCallsOfABusyBattleFitTheRoomMadeAhead) {
    EXPECT_EQ(CountedInvokes(100), 0);
    // Past that room the list still grows, which the counter must see.
    EXPECT_GT(CountedInvokes(1000), 0);
}

}  // namespace
}  // namespace hw
