// The steps a level's waves take: the battle waits through them and the pools
// count ahead by them, so both must see every delay, rate and enemy in order.
#include <gtest/gtest.h>

#include <vector>

#include "game/battle/Level.h"

namespace game {
namespace {

// One row of the table: the phases a level is given and the steps its waves must then yield. A
// phase lists its enemy, the delay before its first one, how many it sends and the rate between
// them.
struct Case {
    const char* name;
    std::vector<Phase> phases;
    std::vector<Waves::Step> steps;
};

// Drains the waves by calling Next until it returns false, so the result also shows that the steps
// end where they should.
std::vector<Waves::Step> StepsOf(const Level& level) {
    std::vector<Waves::Step> out;
    Waves w(level);
    for (Waves::Step s; w.Next(s);) out.push_back(s);
    return out;
}

TEST(WavesTest, EachPhaseWaitsItsDelayThenItsRateBetweenItsEnemies) {
    using E = EnemyType;
    // In the run of three, the delay 1.5 comes before the first ship and the rate 0.25 before each
    // of the other two. A rate is never waited out after a phase's last enemy, so the 9 of the
    // single enemy shows up nowhere.
    const Case cases[] = {
        {"no phases", {}, {}},
        {"one enemy", {{E::BOOM, 2, 1, 9}}, {{2, true, E::BOOM}}},
        {"a run of three",
         {{E::SHIP, 1.5f, 3, 0.25f}},
         {{1.5f, true, E::SHIP}, {0.25f, true, E::SHIP}, {0.25f, true, E::SHIP}}},
        {"an empty phase is a wait alone",
         {{E::BOOM, 4, 0, 1}, {E::BIG_ON_AIR, 1, 2, 3}},
         {{4, false, E::BOOM}, {1, true, E::BIG_ON_AIR}, {3, true, E::BIG_ON_AIR}}},
        {"phases follow each other without the last rate",
         {{E::NORMAL_ON_GROUND, 0, 2, 5}, {E::MELEE_ON_GROUND, 7, 1, 5}},
         {{0, true, E::NORMAL_ON_GROUND}, {5, true, E::NORMAL_ON_GROUND}, {7, true, E::MELEE_ON_GROUND}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        level.phases = c.phases;
        const std::vector<Waves::Step> got = StepsOf(level);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(got.size(), c.steps.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].wait, c.steps[i].wait);
            EXPECT_EQ(got[i].sends, c.steps[i].sends);
            // A step that only waits sends nobody, so its type is left unchecked and the BOOM in
            // that row is just filler.
            if (c.steps[i].sends) {
                EXPECT_EQ(got[i].type, c.steps[i].type);
            }
        }
    }
}

TEST(WavesTest, LevelNumbersStartAtOneAndStayInTheTable) {
    std::vector<Level> levels(3);
    EXPECT_EQ(LevelNumbered(levels, 0), nullptr);
    EXPECT_EQ(LevelNumbered(levels, -2), nullptr);
    // Number n is the entry at n - 1. Comparing addresses also proves that the result points into
    // the caller's table and not at a copy.
    EXPECT_EQ(LevelNumbered(levels, 1), &levels[0]);
    EXPECT_EQ(LevelNumbered(levels, 3), &levels[2]);
    EXPECT_EQ(LevelNumbered(levels, 4), nullptr);
    EXPECT_EQ(LevelNumbered({}, 1), nullptr);
}

}  // namespace
}  // namespace game
