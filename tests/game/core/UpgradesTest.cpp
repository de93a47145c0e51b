// The shop's upgrade table: what it refuses, and how a damaged saved level reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/Json.h"
#include "engine/data/LoadContext.h"
#include "game/core/Upgrades.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

hw::Json GameTable() {
    std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/upgrades.json");
    std::stringstream text;
    text << in.rdbuf();
    return hw::Json::parse(text.str());
}

// The errors a scene that uses the table gets from it.
// The battle's behaviours read the four lines by name.
std::vector<std::string> Errors(hw::test::GameWorld& g) {
    std::vector<std::string> errors;
    hw::LoadContext ctx(g.world(), "scenes/Shop.json", errors);
    UpgradeTable::Check(ctx, {"gunner", "helper", "missileRain", "grenade"});
    return errors;
}

TEST(UpgradesTest, TheGamesTableHasSixLevelsOfEveryLineEachWithPriceAndText) {
    hw::test::GameWorld g;
    EXPECT_TRUE(Errors(g).empty());
    const UpgradeTable& t = UpgradeTable::Of(g.world());
    EXPECT_EQ(t.Line("gunner").levels.size(), 6u);
    EXPECT_EQ(t.Line("helper").levels.size(), 6u);
    EXPECT_EQ(t.Line("missileRain").levels.size(), 6u);
    EXPECT_EQ(t.Line("grenade").levels.size(), 6u);
    const UpgradeLine& grenade = t.Line("grenade");
    for (int level = 1; level <= 6; ++level) {
        ASSERT_NE(grenade.Sale(level), nullptr);
        EXPECT_FALSE(grenade.Sale(level)->text.empty());
    }
    EXPECT_EQ(grenade.Sale(0), nullptr);
    EXPECT_EQ(grenade.Sale(7), nullptr);
}

TEST(UpgradesTest, BrokenTablesAreRefusedWithFileAndPath) {
    struct Case {
        const char* what;
        void (*spoil)(hw::Json&);
        const char* error;
    };
    const Case cases[] = {
        {"a level missing", [](hw::Json& t) { t["helper"]["levels"].erase(0); },
         "upgrades.json: /helper/levels: expected 6 levels, got 5"},
        {"a text missing", [](hw::Json& t) { t["missileRain"]["levels"][4].erase("text"); },
         "upgrades.json: /missileRain/levels/4/text: a value is required"},
        {"a price missing", [](hw::Json& t) { t["gunner"]["levels"][0].erase("price"); },
         "upgrades.json: /gunner/levels/0/price: a value is required"},
        {"no rocket group of four", [](hw::Json& t) { t["missileRain"]["levels"][2]["rockets"] = 4; },
         "upgrades.json: /missileRain/levels/2/rockets: expected 3 or 5"},
        {"a line missing", [](hw::Json& t) { t.erase("grenade"); },
         "upgrades.json: /grenade: a value is required"},
        {"a misspelt key", [](hw::Json& t) { t["helper"]["unbought"]["fireRateCuts"] = 1; },
         "upgrades.json: /helper/unbought/fireRateCuts: unknown key"},
        {"a save key missing", [](hw::Json& t) { t["missileRain"].erase("saveKey"); },
         "upgrades.json: /missileRain/saveKey: a value is required"},
        {"two lines saved under one key", [](hw::Json& t) { t["helper"]["saveKey"] = "PlayerUpgrade"; },
         "upgrades.json: /helper: \"PlayerUpgrade\" is already another line's key"},
        {"two lines opened by one flag",
         [](hw::Json& t) { t["grenade"]["unlockKey"] = t["missileRain"]["unlockKey"]; },
         "upgrades.json: /grenade: \"MissileUpgradeUnlock\" is already another line's key"},
        {"a level setting a value its line does not declare",
         [](hw::Json& t) { t["grenade"]["levels"][1]["rockets"] = 5; },
         "upgrades.json: /grenade/levels/1/rockets: unknown key"},
        {"a level leaving out a declared value", [](hw::Json& t) { t["gunner"]["levels"][3].erase("bulletsPerShot"); },
         "upgrades.json: /gunner/levels/3/bulletsPerShot: a value is required"},
        {"a value beyond its declared range", [](hw::Json& t) { t["grenade"]["levels"][5]["bounces"] = 101; },
         "upgrades.json: /grenade/levels/5/bounces: expected a value between 0 and 100, got 101"},
        {"a whole number given a fraction", [](hw::Json& t) { t["helper"]["levels"][2]["bulletsPerShot"] = 1.5; },
         "upgrades.json: /helper/levels/2/bulletsPerShot: expected an integer"},
        {"a flag given a number", [](hw::Json& t) { t["missileRain"]["unbought"]["strongerRockets"] = 1; },
         "upgrades.json: /missileRain/unbought/strongerRockets: expected"},
        {"a value of no known kind", [](hw::Json& t) { t["gunner"]["values"]["fireRateCut"]["kind"] = "fraction"; },
         "upgrades.json: /gunner/values/fireRateCut/kind: expected \"number\", \"whole\" or \"flag\", got \"fraction\""},
        {"a number without its range", [](hw::Json& t) { t["helper"]["values"]["fireRateCut"].erase("max"); },
         "upgrades.json: /helper/values/fireRateCut: a number needs its \"min\" and \"max\""},
        {"the values not declared", [](hw::Json& t) { t["grenade"].erase("values"); },
         "upgrades.json: /grenade/values: a value is required"},
    };
    for (const Case& c : cases) {
        hw::test::GameWorld g;
        hw::Json table = GameTable();
        c.spoil(table);
        g.WriteAsset("upgrades.json", table.dump());
        std::string all;
        for (const std::string& e : Errors(g)) all += e + "\n";
        EXPECT_NE(all.find(c.error), std::string::npos) << c.what << ":\n" << all;
        // Nothing of a broken table is sold or applied.
        const UpgradeTable& t = UpgradeTable::Of(g.world());
        EXPECT_TRUE(t.Line("gunner").levels.empty()) << c.what;
        EXPECT_EQ(t.Line("gunner").Number(6, "fireRateCut"), 0.0f) << c.what;
        for (const UpgradeLine& line : t.lines) EXPECT_TRUE(line.saveKey.empty()) << c.what;
    }
}

TEST(UpgradesTest, ALineIsItsEntryInTheFileAndItsValuesAreReadByName) {
    hw::test::GameWorld g;
    hw::Json table = GameTable();
    hw::Json wall = table["grenade"];
    wall["saveKey"] = "WallUpgrade";
    wall.erase("unlockKey");
    wall["shopRow"] = "Wall Upgrade";
    wall["values"] = hw::Json::parse(R"({"damageCut": {"kind": "whole", "min": 0, "max": 50}})");
    wall["unbought"] = hw::Json::parse(R"({"damageCut": 0})");
    for (std::size_t i = 0; i < wall["levels"].size(); ++i)
        wall["levels"][i] = {{"price", 10 * (i + 1)}, {"text", "HARDER WALL"}, {"damageCut", i + 1}};
    table["wall"] = wall;
    g.WriteAsset("upgrades.json", table.dump());
    EXPECT_TRUE(Errors(g).empty());
    const UpgradeTable& t = UpgradeTable::Of(g.world());
    ASSERT_EQ(t.LineCount(), 5);
    EXPECT_EQ(t.lines.back().name, "wall");  // the file's order is the shop's
    EXPECT_EQ(t.LineOfRow("Wall Upgrade"), 4);
    const UpgradeLine& line = t.Line("wall");
    EXPECT_TRUE(line.Open(g.prefs));  // no unlock flag: always open
    EXPECT_EQ(line.Whole(g.prefs, "damageCut"), 0);
    g.prefs.SetInt("WallUpgrade", 4);
    EXPECT_EQ(line.Whole(g.prefs, "damageCut"), 4);
    EXPECT_EQ(line.prices[3], 40);
    EXPECT_EQ(line.Number(4, "noSuchValue"), 0.0f);
    // The other lines read as before.
    EXPECT_EQ(t.Line("grenade").Whole(6, "bounces"), 4);
    EXPECT_EQ(&t.Line("none"), &t.Line("another"));
    EXPECT_TRUE(t.Line("none").saveKey.empty());
}

TEST(UpgradesTest, ADamagedSavedLevelReadsAsNothingOrEverything) {
    hw::test::GameWorld g;
    const UpgradeLine& rain = UpgradeTable::Of(g.world()).Line("missileRain");
    EXPECT_EQ(rain.Whole(-4, "rockets"), rain.Whole(0, "rockets"));
    EXPECT_FALSE(rain.Flag(-4, "strongerRockets"));
    EXPECT_TRUE(rain.Flag(6, "strongerRockets"));
    EXPECT_TRUE(rain.Flag(1000, "strongerRockets"));
    EXPECT_EQ(rain.Number(1000, "coolDownCut"), rain.Number(6, "coolDownCut"));
}

}  // namespace
}  // namespace game
