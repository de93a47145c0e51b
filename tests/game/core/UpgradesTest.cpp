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
std::vector<std::string> Errors(hw::test::GameWorld& g) {
    std::vector<std::string> errors;
    hw::LoadContext ctx(g.world(), "scenes/Shop.json", errors);
    UpgradeTable::Check(ctx);
    return errors;
}

TEST(UpgradesTest, TheGamesTableHasSixLevelsOfEveryLineEachWithPriceAndText) {
    hw::test::GameWorld g;
    EXPECT_TRUE(Errors(g).empty());
    const UpgradeTable& t = UpgradeTable::Of(g.world());
    EXPECT_EQ(t.gunner.levels.size(), 6u);
    EXPECT_EQ(t.helper.levels.size(), 6u);
    EXPECT_EQ(t.missileRain.levels.size(), 6u);
    EXPECT_EQ(t.grenade.levels.size(), 6u);
    for (int level = 1; level <= 6; ++level) {
        ASSERT_NE(t.grenade.Sale(level), nullptr);
        EXPECT_FALSE(t.grenade.Sale(level)->text.empty());
    }
    EXPECT_EQ(t.grenade.Sale(0), nullptr);
    EXPECT_EQ(t.grenade.Sale(7), nullptr);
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
        EXPECT_TRUE(t.gunner.levels.empty()) << c.what;
        EXPECT_EQ(t.gunner.At(6).fireRateCut, 0.0f) << c.what;
        for (const UpgradeLineKeys* line : t.Lines()) EXPECT_TRUE(line->saveKey.empty()) << c.what;
    }
}

TEST(UpgradesTest, ADamagedSavedLevelReadsAsNothingOrEverything) {
    hw::test::GameWorld g;
    const UpgradeLine<MissileRainUpgrade>& rain = UpgradeTable::Of(g.world()).missileRain;
    EXPECT_EQ(rain.At(-4).rockets, rain.unbought.rockets);
    EXPECT_FALSE(rain.At(-4).strongerRockets);
    EXPECT_TRUE(rain.At(6).strongerRockets);
    EXPECT_TRUE(rain.At(1000).strongerRockets);
    EXPECT_EQ(rain.At(1000).coolDownCut, rain.At(6).coolDownCut);
}

}  // namespace
}  // namespace game
