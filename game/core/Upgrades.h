// The shop's upgrade table, read from assets/upgrades.json: four lines (the
// player's gunner, the helper, the missile rain, the grenade), each with the save's
// key of its level bought, the save's flag that opens it (none: always open), the
// shop board's row that sells it, what it does before its first purchase, and six
// levels, each with its price, the shop's text for buying it, and what the line
// does from then on. The menu sells from it; the gunners, the grenade, the HUD and
// the battle controller apply it; the replay saves and the save check read its keys.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <string>
#include <vector>

#include "engine/data/Fields.h"

namespace hw {
class PreferenceStore;
class World;
}  // namespace hw

namespace game {

// The player's gunner and the helper: a gunner fires faster and more bullets at once.
struct GunnerUpgrade {
    int bulletsPerShot = 0;  // 0 keeps the gunner's own
    float fireRateCut = 0;   // seconds taken off the time between shots
    void Describe(hw::Fields& f);
};

struct MissileRainUpgrade {
    float coolDownCut = 0;  // seconds taken off the button's cool-down
    int rockets = 3;        // which group of the scene flies: 3 or 5 rockets
    bool strongerRockets = false;
    void Describe(hw::Fields& f);
};

struct GrenadeUpgrade {
    float coolDownCut = 0;  // seconds taken off the button's cool-down
    int bounces = 0;        // ground contacts before it explodes; 0 keeps the grenade's own
    void Describe(hw::Fields& f);
};

template <class Effect>
struct UpgradeLevel {
    int price = 0;
    std::string text;  // what buying this level brings, on the shop board
    Effect does;
    void Describe(hw::Fields& f);
};

// What every line has, whatever it does: where the save keeps it and how the shop sells it.
struct UpgradeLineKeys {
    static constexpr int kLevels = 6;
    std::string saveKey;    // the level bought, in the save
    std::string unlockKey;  // 1 in the save once a battle opened the line; empty: always open
    std::string shopRow;    // the name of the shop board's entity of the line
    std::vector<int> prices;         // price i buys level i + 1
    std::vector<std::string> texts;  // what buying level i + 1 brings

    // The level bought as the save holds it (a damaged save may hold any number).
    int Saved(hw::PreferenceStore& prefs) const;
    bool Open(hw::PreferenceStore& prefs) const;
    // Opens the line for good.
    void Unlock(hw::PreferenceStore& prefs) const;

  protected:
    void DescribeKeys(hw::Fields& f);
};

template <class Effect>
struct UpgradeLine : UpgradeLineKeys {
    Effect unbought;
    std::vector<UpgradeLevel<Effect>> levels;
    void Describe(hw::Fields& f);
    // What the line does with the level the save holds.
    const Effect& Now(hw::PreferenceStore& prefs) const { return At(Saved(prefs)); }

    // What a line bought up to `level` does. A damaged save may hold any number:
    // below 0 counts as nothing bought, above the last level as everything.
    const Effect& At(int level) const {
        level = std::clamp(level, 0, static_cast<int>(levels.size()));
        return level == 0 ? unbought : levels[static_cast<std::size_t>(level - 1)].does;
    }
    // The price and text of buying `level` (1 to 6); level 0 and beyond 6 have none.
    const UpgradeLevel<Effect>* Sale(int level) const {
        if (level < 1 || level > static_cast<int>(levels.size())) return nullptr;
        return &levels[static_cast<std::size_t>(level - 1)];
    }
};

struct UpgradeTable {
    UpgradeLine<GunnerUpgrade> gunner;
    UpgradeLine<GunnerUpgrade> helper;
    UpgradeLine<MissileRainUpgrade> missileRain;
    UpgradeLine<GrenadeUpgrade> grenade;
    void Describe(hw::Fields& f);

    // Every line, in the shop's order (kUpgradeLines'). A broken table's lines have no keys.
    static const int kLineCount;
    auto Lines() const;
    // The line whose shop row bears this name, or -1.
    int LineOfRow(std::string_view row) const;

    // The table of the world's assets, read once. Bad data leaves a table where
    // nothing is bought and sold, and its errors in the log; scene loads refuse it
    // through Check, so the game never runs on one.
    static const UpgradeTable& Of(hw::World& world);
    // Adds the table's load errors (file, JSON path, what was expected) to a
    // scene's, once each, and returns the table: the scenes that sell or apply
    // upgrades call it from Describe, so that a broken table fails their load.
    static const UpgradeTable& Check(hw::LoadContext& ctx);
};

template <class Effect>
struct NamedLine {
    const char* name;  // its key in upgrades.json
    UpgradeLine<Effect> UpgradeTable::*line;
};
// Every line of the table, in the shop's order. A new line is its member above and its
// entry here; its keys, its shop row and its sales are in its entry of upgrades.json.
inline constexpr std::tuple kUpgradeLines{
    NamedLine<GunnerUpgrade>{"gunner", &UpgradeTable::gunner},
    NamedLine<GunnerUpgrade>{"helper", &UpgradeTable::helper},
    NamedLine<MissileRainUpgrade>{"missileRain", &UpgradeTable::missileRain},
    NamedLine<GrenadeUpgrade>{"grenade", &UpgradeTable::grenade},
};
inline constexpr int UpgradeTable::kLineCount = static_cast<int>(std::tuple_size_v<decltype(kUpgradeLines)>);

inline auto UpgradeTable::Lines() const {
    return std::apply(
        [this](const auto&... l) {
            return std::array<const UpgradeLineKeys*, sizeof...(l)>{&(this->*l.line)...};
        },
        kUpgradeLines);
}

}  // namespace game
