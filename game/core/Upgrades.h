// The shop's upgrade table, read from assets/upgrades.json: its lines in the file's
// order (the shop's), each with the save's key of its level bought, the save's flag
// that opens it (none: always open), the shop board's row that sells it, the named
// values its levels set (what a number may be, declared once per line), what it does
// before its first purchase, and six levels, each with its price, the shop's text for
// buying it, and every value the line does from then on. The menu sells from it; the
// behaviour that uses a line reads its values by name; the replay saves and the save
// check read its keys.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace hw {
class LoadContext;
class PreferenceStore;
class World;
}  // namespace hw

namespace game {

// What one named value of a line's levels may be.
struct UpgradeValue {
    enum class Kind { NUMBER, WHOLE, FLAG };
    std::string name;
    Kind kind = Kind::NUMBER;
    double min = 0;
    double max = 0;
    std::vector<int> oneOf;  // a whole number that must be one of these; empty: any in min..max
};

struct UpgradeLevel {
    int price = 0;
    std::string text;           // what buying this level brings, on the shop board
    std::vector<float> values;  // the line's values, in the order it declares them
};

struct UpgradeLine {
    static constexpr int kLevels = 6;
    std::string name;       // its key in upgrades.json
    std::string saveKey;    // the level bought, in the save
    std::string unlockKey;  // 1 in the save once a battle opened the line; empty: always open
    std::string shopRow;    // the name of the shop board's entity of the line
    std::string shopName;   // the row's caption
    std::string shopPicture;  // the row's picture once the line is open (an .svg of sprites/)
    std::vector<UpgradeValue> declared;
    UpgradeLevel unbought;
    std::vector<UpgradeLevel> levels;
    std::vector<int> prices;         // price i buys level i + 1
    std::vector<std::string> texts;  // what buying level i + 1 brings

    // The level bought as the save holds it (a damaged save may hold any number).
    int Saved(hw::PreferenceStore& prefs) const;
    bool Open(hw::PreferenceStore& prefs) const;
    // Opens the line for good.
    void Unlock(hw::PreferenceStore& prefs) const;

    // A value of what a line bought up to `level` does. A damaged save may hold any
    // number: below 0 counts as nothing bought, above the last level as everything.
    // A name the line does not declare reads 0 (a broken table's lines declare none).
    float Number(int level, std::string_view value) const;
    int Whole(int level, std::string_view value) const;
    bool Flag(int level, std::string_view value) const { return Number(level, value) != 0; }
    // The same, with the level the save holds.
    float Number(hw::PreferenceStore& prefs, std::string_view value) const { return Number(Saved(prefs), value); }
    int Whole(hw::PreferenceStore& prefs, std::string_view value) const { return Whole(Saved(prefs), value); }
    bool Flag(hw::PreferenceStore& prefs, std::string_view value) const { return Flag(Saved(prefs), value); }

    // The price and text of buying `level` (1 to 6); level 0 and beyond 6 have none.
    const UpgradeLevel* Sale(int level) const;
};

struct UpgradeTable {
    std::vector<UpgradeLine> lines;  // in the file's order, which is the shop's

    // The line of this name; one of nothing (never bought, nothing sold, no keys) when
    // the table has none.
    const UpgradeLine& Line(std::string_view name) const;
    int LineCount() const { return static_cast<int>(lines.size()); }
    // The line whose shop row bears this name, or -1.
    int LineOfRow(std::string_view row) const;

    // The table of the world's assets, read once. Bad data leaves a table where
    // nothing is bought and sold, and its errors in the log; scene loads refuse it
    // through Check, so the game never runs on one.
    static const UpgradeTable& Of(hw::World& world);
    // Adds the table's load errors (file, JSON path, what was expected) to a
    // scene's, once each, and returns the table: the scenes that sell or apply
    // upgrades call it from Describe, so that a broken table fails their load.
    // `uses` names the lines the scene's behaviours read: one the file lacks is an error.
    static const UpgradeTable& Check(hw::LoadContext& ctx, std::initializer_list<std::string_view> uses = {});
};

}  // namespace game
