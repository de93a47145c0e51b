// A scheduler has room for a busy battle's delayed calls before the battle starts:
// asking for one in the middle of play takes no memory.
#include <gtest/gtest.h>

#include "engine/time/GameClock.h"
#include "engine/time/Scheduler.h"
#include "tests/support/AllocCounter.h"

namespace hw {
namespace {

long CountedInvokes(int count) {
    GameClock clock;
    Scheduler scheduler(clock);
    return test::AllocationsIn([&] {
        for (int i = 0; i < count; ++i) scheduler.Invoke(nullptr, 0, 1.0f + static_cast<float>(i));
    });
}

TEST(SchedulerAllocation, DelayedCallsOfABusyBattleFitTheRoomMadeAhead) {
    EXPECT_EQ(CountedInvokes(100), 0);
    // Past that room the list still grows, which the counter must see.
    EXPECT_GT(CountedInvokes(1000), 0);
}

}  // namespace
}  // namespace hw
