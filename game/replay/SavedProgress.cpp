#include "game/replay/SavedProgress.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/core/Constants.h"
#include "game/core/Rules.h"
#include "game/core/Upgrades.h"

namespace game {

namespace {
// In the order replays have always listed them: the fixed keys, then each shop line's
// unlock flag and level, then the tallies and the medals.
std::vector<std::string_view> SavedKeys(const UpgradeTable& upgrades) {
    std::vector<std::string_view> keys = {Constants::LEVEL, Constants::SCORE, Constants::COIN,
                                          Constants::GO_TO_SHOP};
    for (const UpgradeLine& line : upgrades.lines) {
        if (!line.unlockKey.empty()) keys.push_back(line.unlockKey);
        if (!line.saveKey.empty()) keys.push_back(line.saveKey);
    }
    keys.insert(keys.end(), {Constants::SOUND, Constants::ENEMIES_DEAD, Constants::GRENADES_USED,
                             Constants::MISSILES_USED, Constants::COINS_REACHED});
    keys.insert(keys.end(), Constants::MEDALS.begin(), Constants::MEDALS.end());
    return keys;
}
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

std::string Corrected(std::string_view key, const std::string& was, const std::string& why,
                      const std::string& now) {
    return "the save's \"" + std::string(key) + "\" held " + was + ", " + why + ": it holds " +
           now + " now";
}

// A count of whole things: kills, missiles and grenades launched, shop levels bought.
struct Tally {
    std::string_view key;
    int most;
};
std::vector<Tally> Tallies(const UpgradeTable& upgrades) {
    std::vector<Tally> tallies = {
        {Constants::ENEMIES_DEAD, kMostSaved},
        {Constants::MISSILES_USED, kMostSaved},
        {Constants::GRENADES_USED, kMostSaved},
    };
    for (const UpgradeLine& line : upgrades.lines)
        if (!line.saveKey.empty()) tallies.push_back({line.saveKey, UpgradeLine::kLevels});
    return tallies;
}
// Coins held and ever collected, and the score: floats.
constexpr std::string_view kAmounts[] = {Constants::COIN, Constants::COINS_REACHED,
                                         Constants::SCORE};

bool HeldAsInt(hw::PreferenceStore& prefs, std::string_view key, int* value) {
    const int a = prefs.GetInt(key, INT_MIN), b = prefs.GetInt(key, INT_MAX);
    *value = a;
    return a == b;
}

}  // namespace

std::vector<std::string> KeepProgressInRange(hw::PreferenceStore& prefs, int levelCount,
                                             const UpgradeTable& upgrades) {
    // Looked at first and written after, so that a save in range costs no write at all.
    std::vector<ReplaySavedValue> fixes;
    std::vector<std::string> lines;
    auto fixInt = [&](std::string_view key, int was, int now, const std::string& why) {
        fixes.push_back({std::string(key), false, now, 0});
        lines.push_back(Corrected(key, std::to_string(was), why, std::to_string(now)));
    };
    int level = 0;
    if (levelCount >= 1 && HeldAsInt(prefs, Constants::LEVEL, &level) &&
        level != rules::kStartOverLevel) {
        if (level < 1)
            fixInt(Constants::LEVEL, level, 1, "below the first level");
        else if (level > levelCount)
            fixInt(Constants::LEVEL, level, levelCount,
                   "beyond the " + std::to_string(levelCount) + " levels, so the last one");
    }
    for (const Tally& t : Tallies(upgrades)) {
        int held = 0;
        if (!HeldAsInt(prefs, t.key, &held)) continue;
        if (held < 0)
            fixInt(t.key, held, 0, "below 0");
        else if (held > t.most)
            fixInt(t.key, held, t.most, "above its most, " + std::to_string(t.most));
    }
    for (std::string_view key : kAmounts) {
        const float held = prefs.GetFloat(key, NAN);
        if (std::isnan(held)) continue;  // not there (no float key holds NaN)
        float now = held;
        std::string why;
        if (std::isinf(held)) {
            now = held > 0 ? static_cast<float>(kMostSaved) : 0.0f;
            why = "not a finite number";
        } else if (held < 0) {
            now = 0;
            why = "below 0";
        } else if (held > static_cast<float>(kMostSaved)) {
            now = static_cast<float>(kMostSaved);
            why = "above its most, " + Number(kMostSaved);
        } else {
            continue;
        }
        fixes.push_back({std::string(key), true, 0, now});
        lines.push_back(Corrected(key, Number(held), why, Number(now)));
    }
    if (!fixes.empty()) {
        hw::PreferenceStore::Group together(prefs);
        RestoreProgress(prefs, fixes);
    }
    return lines;
}

std::vector<ReplaySavedValue> SnapshotProgress(hw::PreferenceStore& prefs, const UpgradeTable& upgrades) {
    std::vector<ReplaySavedValue> out;
    for (std::string_view key : SavedKeys(upgrades)) {
        // A key is there as an int when two different defaults both come back as one value.
        const int a = prefs.GetInt(key, INT_MIN), b = prefs.GetInt(key, INT_MAX);
        if (a == b) {
            out.push_back({std::string(key), false, a, 0});
            continue;
        }
        // No float key holds NaN: the store refuses to save one.
        const float f = prefs.GetFloat(key, NAN);
        if (!std::isnan(f)) out.push_back({std::string(key), true, 0, f});
    }
    return out;
}

void RestoreProgress(hw::PreferenceStore& prefs, const std::vector<ReplaySavedValue>& values) {
    for (const ReplaySavedValue& v : values) {
        if (v.isFloat)
            prefs.SetFloat(v.key, v.f);
        else
            prefs.SetInt(v.key, v.i);
    }
}

}  // namespace game
