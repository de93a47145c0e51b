// A save read from outside is brought into the ranges play can reach, each correction
// named once; a save in range is left exactly as it is, unwritten.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/core/Upgrades.h"
#include "game/replay/SavedProgress.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

constexpr int kLevels = 15;

// Counts the writes that reach it.
class CountingStore : public hw::MemoryPreferenceStore {
  public:
    void SetInt(std::string_view key, int value) override {
        ++writes;
        MemoryPreferenceStore::SetInt(key, value);
    }
    void SetFloat(std::string_view key, float value) override {
        ++writes;
        MemoryPreferenceStore::SetFloat(key, value);
    }
    int writes = 0;
};

TEST(SavedProgressTest, OutOfRangeValuesAreBroughtInOnceEachAndNamed) {
    hw::test::GameWorld g;
    const UpgradeTable& upgrades = UpgradeTable::Of(g.world());
    const float inf = INFINITY;
    struct Case {
        const char* key;
        bool isFloat;
        double held;
        double now;         // what the game reads afterwards
        const char* says;   // in the one line naming the correction; null: no correction
    };
    const Case cases[] = {
        {"Coin", true, -1'000'000, 0, "\"Coin\" held -1000000, below 0: it holds 0 now"},
        {"Coin", true, 1e12, kMostSaved, "above its most, 1000000000"},
        {"Coin", true, inf, kMostSaved, "held inf, not a finite number: it holds 1000000000"},
        {"CoinsReached", true, -2.5, 0, "below 0"},
        {"Score", true, -inf, 0, "\"Score\" held -inf, not a finite number: it holds 0 now"},
        {"Score", true, 3e38, kMostSaved, "above its most"},
        {"Score", true, -0.0, -0.0, nullptr},
        {"Score", true, 70330, 70330, nullptr},
        {"Level", false, 9999, kLevels, "held 9999, beyond the 15 levels, so the last one"},
        {"Level", false, INT_MAX, kLevels, "beyond the 15 levels"},
        {"Level", false, 0, 1, "\"Level\" held 0, below the first level: it holds 1 now"},
        {"Level", false, -5, 1, "below the first level"},
        {"Level", false, INT_MIN, 1, "below the first level"},
        {"Level", false, 15, 15, nullptr},
        {"Level", false, 1, 1, nullptr},
        // The menu's start-over mark keeps its meaning.
        {"Level", false, 20, 20, nullptr},
        {"EnemiesDead", false, -3, 0, "\"EnemiesDead\" held -3, below 0: it holds 0 now"},
        {"EnemiesDead", false, INT_MAX, kMostSaved, "above its most, 1000000000"},
        {"MissilesUsed", false, -1, 0, "below 0"},
        {"GrenadeUsed", false, 1'500'000'000, kMostSaved, "above its most"},
        {"PlayerUpgrade", false, 99, 6, "\"PlayerUpgrade\" held 99, above its most, 6"},
        {"GrenadeUpgrade", false, -1, 0, "below 0"},
        {"HelperUpgrade", false, 6, 6, nullptr},
        // Flags are the game's to read: any value but 1 is "not set".
        {"Sound", false, 7, 7, nullptr},
        {"First Blood", false, 2, 2, nullptr},
        {"HelperUpgradeUnlock", false, -4, -4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.held));
        CountingStore save;
        if (c.isFloat)
            save.SetFloat(c.key, static_cast<float>(c.held));
        else
            save.SetInt(c.key, static_cast<int>(c.held));
        save.writes = 0;
        const std::vector<std::string> lines = KeepProgressInRange(save, kLevels, upgrades);
        if (c.isFloat) {
            EXPECT_EQ(save.GetFloat(c.key, NAN), static_cast<float>(c.now));
            EXPECT_EQ(std::signbit(save.GetFloat(c.key, NAN)), std::signbit(c.now));
        } else {
            EXPECT_EQ(save.GetInt(c.key, -12345), static_cast<int>(c.now));
        }
        if (!c.says) {
            EXPECT_TRUE(lines.empty()) << lines[0];
            EXPECT_EQ(save.writes, 0);
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.key), std::string::npos) << lines[0];
        EXPECT_EQ(save.writes, 1);
        // Named once: the next start finds it in range.
        EXPECT_TRUE(KeepProgressInRange(save, kLevels, upgrades).empty());
    }
}

// A save damaged in many places at once: every value corrected, one line each, and the keys
// that were never saved stay unsaved.
TEST(SavedProgressTest, EveryCorrectionOfOneSaveIsNamedAndNothingIsAdded) {
    hw::test::GameWorld g;
    const UpgradeTable& upgrades = UpgradeTable::Of(g.world());
    hw::MemoryPreferenceStore save;
    save.SetFloat("Coin", -1'000'000);
    save.SetFloat("Score", -INFINITY);
    save.SetInt("Level", 9999);
    save.SetInt("EnemiesDead", -1);
    save.SetInt("Sound", 0);
    const std::vector<std::string> lines = KeepProgressInRange(save, kLevels, upgrades);
    ASSERT_EQ(lines.size(), 4u);
    for (const char* key : {"\"Coin\"", "\"Score\"", "\"Level\"", "\"EnemiesDead\""}) {
        int named = 0;
        for (const std::string& line : lines) named += line.find(key) != std::string::npos;
        EXPECT_EQ(named, 1) << key;
    }
    EXPECT_EQ(save.GetFloat("Coin", -1), 0);
    EXPECT_EQ(save.GetFloat("Score", -1), 0);
    EXPECT_EQ(save.GetInt("Level", -1), kLevels);
    EXPECT_EQ(save.GetInt("Sound", -1), 0);
    EXPECT_EQ(save.Entries().size(), 5u) << "no key the save did not have";
}

// A replay lists the save it starts from key by key, and an older replay must still find
// each of its keys where it was: the shop lines' keys come from the upgrade table, between
// the fixed keys and the tallies, each line's unlock flag before its level.
TEST(SavedProgressTest, ASnapshotListsEveryKeyOfAFullSaveInTheReplaysOrder) {
    hw::test::GameWorld g;
    const std::vector<std::string> order = {
        "Level", "Score", "Coin", "GoToShop", "PlayerUpgrade", "HelperUpgradeUnlock", "HelperUpgrade",
        "MissileUpgradeUnlock", "MissileUpgrade", "GrenadeUpgradeUnlock", "GrenadeUpgrade", "Sound",
        "EnemiesDead", "GrenadeUsed", "MissilesUsed", "CoinsReached", "First Blood", "Collect 200 coins",
        "Collect 500 coins", "Destroy 100 enemies", "Destroy 300 enemies", "Destroy 600 enemies",
        "Win 7 levels", "Win all levels", "Launch 10 grenades", "Launch 30 missiles"};
    hw::MemoryPreferenceStore save;
    // Written backwards, so that the store's own order cannot pass for the replay's.
    for (std::size_t i = order.size(); i-- > 0;) {
        const bool isFloat = order[i] == "Score" || order[i] == "Coin" || order[i] == "CoinsReached";
        if (isFloat)
            save.SetFloat(order[i], 1.5f);
        else
            save.SetInt(order[i], 1);
    }
    save.SetInt("NotTheGames", 3);
    const std::vector<ReplaySavedValue> snapshot = SnapshotProgress(save, UpgradeTable::Of(g.world()));
    std::vector<std::string> keys;
    for (const ReplaySavedValue& v : snapshot) keys.push_back(v.key);
    EXPECT_EQ(keys, order);
    // What comes back is what was saved, type and value.
    hw::MemoryPreferenceStore restored;
    RestoreProgress(restored, snapshot);
    EXPECT_EQ(restored.GetFloat("Coin", 0), 1.5f);
    EXPECT_EQ(restored.GetInt("GrenadeUpgradeUnlock", 0), 1);
    EXPECT_EQ(restored.GetInt("NotTheGames", 0), 0);
}

}  // namespace
}  // namespace game
