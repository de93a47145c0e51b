// The saved progress a replay starts from: every key the game saves, with its value
// and type as the store holds it when the session begins; and the ranges those values
// are read in.
#pragma once

#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/replay/ReplayFile.h"

namespace game {

struct UpgradeTable;

// The shop's lines' keys come from the upgrade table the game plays with.
std::vector<ReplaySavedValue> SnapshotProgress(hw::PreferenceStore& prefs, const UpgradeTable& upgrades);
// Writes the values into a store (an empty one: keys not listed stay unset).
void RestoreProgress(hw::PreferenceStore& prefs, const std::vector<ReplaySavedValue>& values);

// No coin count, tally or score of an honest game comes near this. The fastest income is the
// menu's rewarded video, 50 coins for at least five seconds of watching: a billion coins is
// over three years of videos without a pause, a billion kills over ten years of battles
// without one (a battle kills at most a few enemies a second), and a score is saved only at
// the win of a level short of the last, some 70,000 points for the whole table. It keeps
// every tally clear of the int's end, so adding to one never wraps.
inline constexpr int kMostSaved = 1'000'000'000;

// Brings the saved values the game reads into the ranges play can reach, before anything
// reads them: a save edited by hand, damaged or made by another build may hold anything.
// Coins, tallies, scores and shop levels run from 0 up to their maximum (non-finite scores
// and coins become 0, or the maximum for +infinity); "Level" is one of the level table's
// levelCount levels, a level below the first meaning the first and one beyond the table the
// last (the start-over level of the menu stays what it is). The corrections are written in
// one write group, so each is made and named once; returns one line for each, naming the
// key, what it held and what it holds now. Flags (unlocks, medals, sound, the shop request)
// are left alone: the game reads any value but 1 as not set.
std::vector<std::string> KeepProgressInRange(hw::PreferenceStore& prefs, int levelCount,
                                             const UpgradeTable& upgrades);

}  // namespace game
