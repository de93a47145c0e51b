#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ads/Ads.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/Json.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/NumberText.h"
#include "engine/ui/UiRect.h"
#include "game/ads/ads.h"
#include "game/core/Constants.h"
#include "game/autoplay/AutoShopper.h"
#include "game/screens/Menu.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

// The table's first two lines, by their place on the board.
constexpr int kGunnerLine = 0;
constexpr int kHelperLine = 1;

constexpr const char* kPanel = "Menu/Shop/Panel/";

hw::Json Asset(const std::string& rel) {
    std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/" + rel);
    std::stringstream text;
    text << in.rdbuf();
    return hw::Json::parse(text.str());
}
hw::Json UpgradeTableJson() {
    return Asset("upgrades.json");
}

// The prices as the upgrade table sets them: the tests follow the shop's tuning.
std::vector<int> Prices(const char* line) {
    static const hw::Json table = UpgradeTableJson();
    std::vector<int> prices;
    for (const auto& level : table[line]["levels"]) prices.push_back(level["price"].get<int>());
    return prices;
}
const std::vector<int> kPlayer = Prices("gunner");
const std::vector<int> kHelper = Prices("helper");
const std::vector<int> kMissile = Prices("missileRain");

std::string Str(int v) {
    return std::to_string(v);
}
int Sum(const std::vector<int>& prices, int levels) {
    int sum = 0;
    for (int i = 0; i < levels; ++i) sum += prices[static_cast<std::size_t>(i)];
    return sum;
}

// The real menu scene on the harness, with the saved game set up before it starts.
class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override { ads::GameoverCounter(g.world()) = 0; }

    // Opens the menu; with shop, as a battle left for the shop would.
    Menu& Open(bool shop = false) {
        if (shop) {
            if (g.prefs.GetFloat("Score", 0) == 0) g.prefs.SetFloat("Score", 100);
            g.prefs.SetInt("GoToShop", 1);
        }
        EXPECT_TRUE(g.Load("Menu"));
        g.Step();
        EXPECT_NE(g.world().Get<Menu>(), nullptr);
        return *g.world().Get<Menu>();
    }

    Entity* E(const std::string& path) {
        Entity* e = g.Find(path);
        EXPECT_NE(e, nullptr) << path;
        return e;
    }
    std::string Text(const std::string& path) {
        Entity* e = E(path);
        auto* label = e ? e->GetComponent<hw::Label>() : nullptr;
        return label ? label->Text() : "<no label at " + path + ">";
    }
    std::string PanelText(const std::string& rel) { return Text(kPanel + rel); }
    bool Active(const std::string& path) {
        Entity* e = E(path);
        return e && e->ActiveInHierarchy();
    }
    bool BuyShown() { return Active(std::string(kPanel) + "Buy"); }
    // Which of a line's six marks are on, as a string of 0 and 1.
    std::string Marks(const std::string& line) {
        std::string on;
        for (int k = 0; k < 6; ++k)
            on +=
                Active(std::string(kPanel) + line + "/Marks/Mark " + std::to_string(k)) ? '1' : '0';
        return on;
    }
    void Select(const std::string& line) { g.Click(std::string(kPanel) + line); }
    void ClickBuy() { g.Click(std::string(kPanel) + "Buy"); }
    float Coins() { return g.prefs.GetFloat("Coin", 0); }
    hw::AudioSource* Source(const std::string& name) {
        Entity* e = E("Menu/Audio/" + name);
        return e ? e->GetComponent<hw::AudioSource>() : nullptr;
    }
    hw::Image* Medal(int i) {
        Entity* e = E("Menu/Medals/Panel/Medal " + std::to_string(i));
        return e ? e->GetComponent<hw::Image>() : nullptr;
    }

    hw::test::GameWorld g;
};

// ---------------------------------------------------------------- buying

TEST_F(MenuTest, BuyingWithExactlyThePriceLeavesNoCoinsAndShowsTheNextLevel) {
    g.prefs.SetFloat("Coin", kPlayer[0]);
    Open(true);
    Select("Player Upgrade");
    ASSERT_TRUE(BuyShown());
    EXPECT_EQ(PanelText("CostText"), Str(kPlayer[0]));
    ClickBuy();

    EXPECT_EQ(g.prefs.GetInt("PlayerUpgrade", 0), 1);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(PanelText("CoinText"), "0");
    EXPECT_EQ(Marks("Player Upgrade"), "100000");
    EXPECT_EQ(PanelText("CostText"), Str(kPlayer[1]));
    EXPECT_EQ(PanelText("Player Upgrade/Price"), Str(kPlayer[1]));
    EXPECT_EQ(PanelText("NextPower"), "INCREASE FIRE RATE");
    EXPECT_FALSE(BuyShown());
}

TEST_F(MenuTest, TheTopLevelShowsTheLastMarkADashNoTextAndNoBuyButton) {
    g.prefs.SetInt("PlayerUpgrade", 5);
    g.prefs.SetFloat("Coin", 1000);
    Open(true);
    Select("Player Upgrade");
    EXPECT_EQ(PanelText("NextPower"), "INCREASE FIRE RATE");
    EXPECT_EQ(PanelText("CostText"), Str(kPlayer[5]));
    ClickBuy();

    EXPECT_EQ(g.prefs.GetInt("PlayerUpgrade", 0), 6);
    EXPECT_EQ(Coins(), 1000 - kPlayer[5]);
    auto expectTop = [&] {
        EXPECT_TRUE(Active(std::string(kPanel) + "Player Upgrade/Marks/Mark 5"));
        EXPECT_EQ(PanelText("CostText"), "-");
        EXPECT_EQ(PanelText("NextPower"), "");
        EXPECT_EQ(PanelText("Player Upgrade/Price"), Str(kPlayer[5]));
        EXPECT_FALSE(BuyShown());
    };
    expectTop();
    Select("Helper Upgrade");  // closed: changes nothing
    Select("Player Upgrade");
    expectTop();
}

TEST_F(MenuTest, EachLevelOfALineBringsItsOwnText) {
    struct Case {
        const char* line;
        const char* unlock;
        int level;
        const char* text;
    };
    const Case cases[] = {
        {"Player Upgrade", nullptr, 2, "TWO BULLETS"},
        {"Player Upgrade", nullptr, 4, "THREE BULLETS"},
        {"Helper Upgrade", "HelperUpgradeUnlock", 2, "TWO BULLETS"},
        {"Helper Upgrade", "HelperUpgradeUnlock", 4, "INCREASE FIRE RATE"},
        {"Missile Upgrade", "MissileUpgradeUnlock", 2, "ADD TWO MISSILES"},
        {"Missile Upgrade", "MissileUpgradeUnlock", 5, "INCREASE DAMAGE"},
        {"Grenade Upgrade", "GrenadeUpgradeUnlock", 1, "ONE BOUNCE"},
        {"Grenade Upgrade", "GrenadeUpgradeUnlock", 4, "TWO BOUNCES"},
        {"Grenade Upgrade", "GrenadeUpgradeUnlock", 5, "THREE BOUNCES"},
        {"Grenade Upgrade", "GrenadeUpgradeUnlock", 0, "INCREASE LOAD SPEED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " at level " + std::to_string(c.level));
        hw::test::GameWorld fresh;
        if (c.unlock) fresh.prefs.SetInt(c.unlock, 1);
        const std::string key =
            std::string(c.line).substr(0, std::string(c.line).find(' ')) + "Upgrade";
        fresh.prefs.SetInt(key, c.level);
        fresh.prefs.SetFloat("Score", 10);
        fresh.prefs.SetInt("GoToShop", 1);
        ASSERT_TRUE(fresh.Load("Menu"));
        fresh.Step();
        fresh.Click(std::string(kPanel) + c.line);
        EXPECT_EQ(fresh.Find(std::string(kPanel) + "NextPower")->GetComponent<hw::Label>()->Text(),
                  c.text);
    }
}

TEST_F(MenuTest, ALineTooDearShowsPriceAndTextButNoBuyButton) {
    g.prefs.SetFloat("Coin", kPlayer[0] - 1);
    Open(true);
    Select("Player Upgrade");
    EXPECT_EQ(PanelText("CostText"), Str(kPlayer[0]));
    EXPECT_EQ(PanelText("Player Upgrade/Price"), Str(kPlayer[0]));
    EXPECT_EQ(PanelText("NextPower"), "INCREASE FIRE RATE");
    EXPECT_FALSE(BuyShown());
    EXPECT_TRUE(Active(std::string(kPanel) + "Player Upgrade/Border"));
}

TEST_F(MenuTest, AClosedLineCannotBeSelectedAndTheEarlierSelectionStays) {
    g.prefs.SetFloat("Coin", 500);
    Menu& menu = Open(true);
    Select("Player Upgrade");
    Select("Missile Upgrade");
    EXPECT_EQ(menu.SelectedLine(), kGunnerLine);
    EXPECT_TRUE(Active(std::string(kPanel) + "Player Upgrade/Border"));
    EXPECT_FALSE(Active(std::string(kPanel) + "Missile Upgrade/Border"));
    EXPECT_EQ(PanelText("CostText"), Str(kPlayer[0]));
    // The closed line keeps its locked picture; an opened one shows its own.
    auto picture = [&](const char* line) {
        return E(std::string(kPanel) + line + "/Picture")
            ->GetComponent<hw::Image>()
            ->GetSprite()
            ->Path();
    };
    EXPECT_EQ(picture("Missile Upgrade"), "sprites/ui_line_locked.svg");
    ClickBuy();
    EXPECT_EQ(g.prefs.GetInt("MissileUpgrade", 0), 0);
    EXPECT_EQ(g.prefs.GetInt("PlayerUpgrade", 0), 1);
}

TEST_F(MenuTest, SelectingMovesTheHighlightFrame) {
    g.prefs.SetInt("HelperUpgradeUnlock", 1);
    Menu& menu = Open(true);
    EXPECT_EQ(menu.SelectedLine(), -1);
    Select("Player Upgrade");
    Select("Helper Upgrade");
    EXPECT_EQ(menu.SelectedLine(), kHelperLine);
    EXPECT_FALSE(Active(std::string(kPanel) + "Player Upgrade/Border"));
    EXPECT_TRUE(Active(std::string(kPanel) + "Helper Upgrade/Border"));
    EXPECT_EQ(E(std::string(kPanel) + "Helper Upgrade/Picture")
                  ->GetComponent<hw::Image>()
                  ->GetSprite()
                  ->Path(),
              "sprites/ui_line_helper.svg");
    // A frame whose parent is no line selects nothing.
    menu.UpgradeHighlight(E("Menu/MainMenu/Play"));
    menu.UpgradeHighlight(nullptr);
    EXPECT_EQ(menu.SelectedLine(), kHelperLine);
}

// ---------------------------------------------------------------- refund

TEST_F(MenuTest, RefundAfterThreeLevelsGivesTheirPricesBackAndHidesTheMarks) {
    g.prefs.SetInt("HelperUpgradeUnlock", 1);
    const float paid = static_cast<float>(Sum(kHelper, 3));
    g.prefs.SetFloat("Coin", paid + 5);
    Open(true);
    Select("Helper Upgrade");
    for (int i = 0; i < 3; ++i) ClickBuy();
    ASSERT_EQ(g.prefs.GetInt("HelperUpgrade", 0), 3);
    ASSERT_EQ(Marks("Helper Upgrade"), "111000");
    ASSERT_EQ(Coins(), 5);

    g.Click(std::string(kPanel) + "Refund");
    EXPECT_EQ(Coins(), paid + 5);
    EXPECT_EQ(PanelText("CoinText"), std::to_string(static_cast<int>(paid + 5)));
    EXPECT_EQ(g.prefs.GetInt("HelperUpgrade", -1), 0);
    EXPECT_EQ(Marks("Helper Upgrade"), "000000");
    EXPECT_EQ(PanelText("Helper Upgrade/Price"), Str(kHelper[0]));
    EXPECT_EQ(PanelText("NextPower"), "INCREASE FIRE RATE");
    EXPECT_EQ(PanelText("CostText"), Str(kHelper[0]));
    EXPECT_TRUE(BuyShown());
    // The line the player never bought stays as it was, and stays open.
    EXPECT_EQ(g.prefs.GetInt("PlayerUpgrade", 0), 0);
    EXPECT_EQ(PanelText("Player Upgrade/Price"), Str(kPlayer[0]));
    EXPECT_EQ(g.prefs.GetInt("HelperUpgradeUnlock", 0), 1);
}

// ---------------------------------------------------------------- saved game

TEST_F(MenuTest, ClearingTheSavedGameKeepsTheSoundAndDimsTheMedals) {
    g.prefs.SetInt("Sound", 0);
    g.prefs.SetInt("Level", 7);
    g.prefs.SetFloat("Coin", 300);
    g.prefs.SetInt("First Blood", 1);
    g.prefs.SetInt("Win 7 levels", 1);
    g.prefs.SetInt("Launch 30 missiles", 2);  // only 1 counts as earned
    Open();
    EXPECT_EQ(Medal(0)->GetColor().a, 1);
    EXPECT_EQ(Medal(6)->GetColor().a, 1);
    EXPECT_LT(Medal(9)->GetColor().a, 1);

    g.Click("Menu/MainMenu/ClearData");
    EXPECT_TRUE(Active("Menu/ClearData"));
    EXPECT_FALSE(Active("Menu/MainMenu"));
    g.Click("Menu/ClearData/Panel/Yes");

    EXPECT_EQ(g.prefs.GetInt("Sound", 1), 0);
    EXPECT_EQ(g.prefs.GetInt("Level", 1), 1);
    EXPECT_EQ(g.prefs.GetInt("First Blood", 0), 0);
    EXPECT_EQ(Coins(), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Medal(i)->GetColor(), (Color{1, 1, 1, 100.0f / 255.0f})) << i;
    EXPECT_TRUE(Active("Menu/MainMenu"));
    EXPECT_FALSE(Active("Menu/ClearData"));
}

TEST_F(MenuTest, ASavedLevelOf20StartsOverBeforeShopAndMedalsAreRead) {
    g.prefs.SetInt("Level", 20);
    g.prefs.SetInt("Sound", 0);
    g.prefs.SetInt("First Blood", 1);
    g.prefs.SetInt("PlayerUpgrade", 3);
    g.prefs.SetInt("HelperUpgradeUnlock", 1);
    g.prefs.SetFloat("Coin", 500);
    g.prefs.SetFloat("Score", 900);
    g.prefs.SetInt("GoToShop", 1);
    Open();

    EXPECT_EQ(g.prefs.GetInt("Sound", 1), 0);
    EXPECT_EQ(g.prefs.GetInt("Level", -1), -1);
    EXPECT_EQ(g.prefs.GetFloat("Score", -1), -1);
    EXPECT_EQ(g.prefs.GetInt("GoToShop", -1), -1);
    EXPECT_NEAR(Medal(0)->GetColor().a, 0.39f, 0.01f);
    EXPECT_EQ(PanelText("Player Upgrade/Price"), Str(kPlayer[0]));
    EXPECT_EQ(Marks("Player Upgrade"), "000000");
    EXPECT_EQ(E(std::string(kPanel) + "Helper Upgrade/Picture")
                  ->GetComponent<hw::Image>()
                  ->GetSprite()
                  ->Path(),
              "sprites/ui_line_locked.svg");
    // The shop request went with the rest: the main menu opens.
    EXPECT_TRUE(Active("Menu/MainMenu"));
    EXPECT_FALSE(Active("Menu/Shop"));
}

TEST_F(MenuTest, DamagedLevelsShowAsTheNearestLevelAndDamagedCoinsBuyNothing) {
    struct Case {
        int saved;
        std::string price;
        const char* marks;
        std::string cost;  // after selecting the line
        bool buyable;
        float coins = 5000;
    };
    const Case cases[] = {
        {-3, Str(kPlayer[0]), "000000", Str(kPlayer[0]), true},
        {9, Str(kPlayer[5]), "000001", "-", false},
        {6, Str(kPlayer[5]), "000001", "-", false},
        // A balance the price cannot be taken off: infinity, or so large the price rounds away.
        {0, Str(kPlayer[0]), "000000", Str(kPlayer[0]), false, INFINITY},
        {0, Str(kPlayer[0]), "000000", Str(kPlayer[0]), false, 1e30f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("saved level " + std::to_string(c.saved) + ", coins " +
                     hw::FormatFloat(c.coins));
        hw::test::GameWorld fresh;
        fresh.prefs.SetInt("PlayerUpgrade", c.saved);
        fresh.prefs.SetFloat("Coin", c.coins);
        fresh.prefs.SetFloat("Score", 10);
        fresh.prefs.SetInt("GoToShop", 1);
        ASSERT_TRUE(fresh.Load("Menu"));
        fresh.Step();
        auto text = [&](const std::string& rel) {
            return fresh.Find(kPanel + rel)->GetComponent<hw::Label>()->Text();
        };
        EXPECT_EQ(text("Player Upgrade/Price"), c.price);
        std::string marks;
        for (int k = 0; k < 6; ++k)
            marks +=
                fresh.Find(std::string(kPanel) + "Player Upgrade/Marks/Mark " + std::to_string(k))
                        ->ActiveSelf()
                    ? '1'
                    : '0';
        EXPECT_EQ(marks, c.marks);
        fresh.Click(std::string(kPanel) + "Player Upgrade");
        EXPECT_EQ(text("CostText"), c.cost);
        EXPECT_EQ(fresh.Find(std::string(kPanel) + "Buy")->ActiveSelf(), c.buyable);
        // The buy operation itself, as the autoplay player would call it.
        fresh.world().Get<Menu>()->Buy();
        if (c.buyable) {
            EXPECT_EQ(fresh.prefs.GetInt("PlayerUpgrade", 0), 1);
            EXPECT_EQ(fresh.prefs.GetFloat("Coin", 0), c.coins - kPlayer[0]);
        } else {
            EXPECT_EQ(fresh.prefs.GetInt("PlayerUpgrade", 0), c.saved);
            EXPECT_EQ(fresh.prefs.GetFloat("Coin", 0), c.coins);
        }
    }
}

TEST_F(MenuTest, ARefundOfADamagedLevelPaysBackAtMostTheSixLevels) {
    const int all = Sum(kPlayer, 6);
    g.prefs.SetInt("PlayerUpgrade", 40);
    g.prefs.SetInt("HelperUpgrade", -2);
    Open(true);
    g.Click(std::string(kPanel) + "Refund");
    EXPECT_EQ(Coins(), all);
    EXPECT_EQ(g.prefs.GetInt("PlayerUpgrade", -1), 0);
    EXPECT_EQ(g.prefs.GetInt("HelperUpgrade", -1), 0);
}

// ---------------------------------------------------------------- faults a button cannot stop

TEST_F(MenuTest, BuyCalledTwiceInOneFrameBuysOnce) {
    g.prefs.SetFloat("Coin", kPlayer[0]);
    Menu& menu = Open(true);
    Select("Player Upgrade");
    menu.Buy();
    menu.Buy();
    EXPECT_EQ(g.prefs.GetInt("PlayerUpgrade", 0), 1);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Marks("Player Upgrade"), "100000");
}

TEST_F(MenuTest, BuyUpgradeRefusesWhatTheListCannotPay) {
    g.prefs.SetFloat("Coin", 1000);
    Menu& menu = Open(true);
    const std::vector<int> shortList{10, 20};
    const std::vector<Entity*> noMarks;
    g.prefs.SetInt("Test", 2);
    EXPECT_FALSE(menu.BuyUpgrade("Test", shortList, {}, nullptr, noMarks));
    EXPECT_EQ(g.prefs.GetInt("Test", 0), 2);
    g.prefs.SetInt("Test", 1);
    EXPECT_TRUE(menu.BuyUpgrade("Test", shortList, {}, nullptr, noMarks));
    EXPECT_EQ(g.prefs.GetInt("Test", 0), 2);
    EXPECT_EQ(Coins(), 980);
    EXPECT_FALSE(menu.BuyUpgrade("Test", {}, {}, nullptr, noMarks));
}

TEST_F(MenuTest, ThePointerToTheMenuGoesWithItsScene) {
    Menu& menu = Open();
    EXPECT_EQ(g.world().Get<Menu>(), &menu);
    // The open menu is also who takes a rewarded video's coins.
    EXPECT_EQ(g.world().Get<RewardTaker>(), &menu);
    g.WriteAsset("scenes/Elsewhere.json", R"({"entities": [{"name": "Nothing"}]})");
    ASSERT_TRUE(g.Load("Elsewhere"));
    EXPECT_EQ(g.world().Get<Menu>(), nullptr);
    EXPECT_EQ(g.world().Get<RewardTaker>(), nullptr);
}

TEST_F(MenuTest, APriceListShorterThanSixIsALoadError) {
    hw::Json table = UpgradeTableJson();
    table["missileRain"]["levels"].erase(5);
    table["grenade"]["levels"] = hw::Json::array();
    g.WriteAsset("upgrades.json", table.dump());
    std::string all;
    for (const auto& e : g.LoadErrors("Menu")) all += e + "\n";
    EXPECT_NE(all.find("upgrades.json: /missileRain/levels: expected 6 levels, got 5"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("/grenade/levels"), std::string::npos) << all;
    EXPECT_EQ(g.world().Get<Menu>(), nullptr);
}

// The shop board sells each line of the table from its own row: a row too few, or a row
// without its six level marks, is a load error at the menu's template.
TEST_F(MenuTest, ABrokenRowTemplateOrRowLookIsALoadError) {
    struct Case {
        const char* what;
        const char* file;
        void (*spoil)(hw::Json& json);
        const char* error;
    };
    const Case cases[] = {
        {"a mark missing", "templates/shop_row.json",
         [](hw::Json& row) { row["behaviours"]["ShopRow"]["marks"].erase(5); },
         "shop_row.json: /behaviours/ShopRow/marks: expected 6 level marks, got 5"},
        {"rows repeated over no list", "templates/menu.json",
         [](hw::Json& menu) {
             for (hw::Json& board : menu["children"])
                 if (board["name"] == "Shop")
                     for (hw::Json& part : board["children"])
                         if (part["name"] == "Panel")
                             for (hw::Json& child : part["children"])
                                 if (child.contains("repeat")) child["repeat"] = "shopLines";
         },
         "/repeat: no list named \"shopLines\""},
        {"no caption", "upgrades.json", [](hw::Json& t) { t["grenade"].erase("shopName"); },
         "upgrades.json: /grenade/shopName: a value is required"},
        {"a picture that is not a picture", "upgrades.json",
         [](hw::Json& t) { t["helper"]["shopPicture"] = "sprites/ui_line_helper.png"; },
         "upgrades.json: /helper/shopPicture: sprite \"sprites/ui_line_helper.png\" is not an .svg file"},
    };
    for (const Case& c : cases) {
        hw::test::GameWorld world;
        hw::Json json = Asset(c.file);
        c.spoil(json);
        world.WriteAsset(c.file, json.dump());
        std::string all;
        for (const auto& e : world.LoadErrors("Menu")) all += e + "\n";
        EXPECT_NE(all.find(c.error), std::string::npos) << c.what << ":\n" << all;
        EXPECT_EQ(world.world().Get<Menu>(), nullptr) << c.what;
    }
}

// The board is made from the table: one row for each line, in its order, and however many
// lines there are, the rows fit the panel without overlapping.
TEST_F(MenuTest, TheBoardHasOneRowForEachLineOfTheTableAndFitsThemAll) {
    // The game's four lines sit where the board has always had them.
    const hw::Vec2 fourRows[] = {{-186, 74}, {186, 74}, {-186, -38}, {186, -38}};
    for (int i = 0; i < 4; ++i) {
        const Menu::RowPlace place = Menu::PlaceOfRow(i, 4);
        EXPECT_EQ(place.position.x, fourRows[i].x) << i;
        EXPECT_EQ(place.position.y, fourRows[i].y) << i;
        EXPECT_EQ(place.scale, 1.0f) << i;
    }

    for (const int extra : {1, 2, 3}) {
        hw::test::GameWorld world;
        hw::Json table = UpgradeTableJson();
        for (int k = 0; k < extra; ++k) {
            hw::Json line = table["gunner"];
            const std::string n = std::to_string(k);
            line["saveKey"] = "TrialUpgrade" + n;
            line["shopRow"] = "Trial Upgrade " + n;
            line["shopName"] = "TRIAL " + n;
            line["levels"][0]["price"] = 7 + k;
            table["trial" + n] = line;
        }
        world.WriteAsset("upgrades.json", table.dump());
        world.prefs.SetFloat("Score", 100);
        world.prefs.SetFloat("Coin", 1000);
        world.prefs.SetInt("GoToShop", 1);
        ASSERT_TRUE(world.Load("Menu"));
        world.Step();
        Menu* menu = world.world().Get<Menu>();
        ASSERT_NE(menu, nullptr);
        const int lines = 4 + extra;
        ASSERT_EQ(menu->LineCount(), lines);

        Entity* panel = world.Find("Menu/Shop/Panel");
        ASSERT_NE(panel, nullptr);
        const hw::Rect board = hw::UiRect::ScreenRectOf(*panel);
        // The rows keep clear of the buying part of the board below them.
        float floor = 0;
        for (const char* below : {"Refund", "NextPower", "Buy"}) {
            const hw::Rect r = hw::UiRect::ScreenRectOf(*world.Find(std::string(kPanel) + below));
            floor = std::max(floor, r.y + r.h);
        }
        std::vector<hw::Rect> rects;
        const char* names[] = {"Player Upgrade", "Helper Upgrade", "Missile Upgrade", "Grenade Upgrade"};
        for (int i = 0; i < lines; ++i) {
            const std::string name = i < 4 ? names[i] : "Trial Upgrade " + std::to_string(i - 4);
            Entity* row = world.Find(std::string(kPanel) + name);
            ASSERT_NE(row, nullptr) << name;
            const hw::Rect r = hw::UiRect::ScreenRectOf(*row);
            EXPECT_TRUE(r.x >= board.x && r.y >= board.y && r.x + r.w <= board.x + board.w &&
                        r.y + r.h <= board.y + board.h)
                << name << " leaves the board with " << lines << " lines";
            EXPECT_GE(r.y, floor) << name << " covers the buy button or its texts with " << lines << " lines";
            for (const hw::Rect& o : rects)
                EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h)
                    << name << " overlaps another row with " << lines << " lines";
            rects.push_back(r);
        }
        for (int k = 0; k < extra; ++k) {
            const std::string row = std::string(kPanel) + "Trial Upgrade " + std::to_string(k);
            auto* caption = world.Find(row + "/Name")->GetComponent<hw::Label>();
            EXPECT_EQ(caption->Text(), "TRIAL " + std::to_string(k));
            EXPECT_EQ(world.Find(row + "/Price")->GetComponent<hw::Label>()->Text(), std::to_string(7 + k));
        }
        // The last row sells its own line.
        const std::string last = "Trial Upgrade " + std::to_string(extra - 1);
        world.Click(std::string(kPanel) + last);
        EXPECT_EQ(menu->SelectedLine(), lines - 1);
        world.Click(std::string(kPanel) + "Buy");
        EXPECT_EQ(world.prefs.GetInt("TrialUpgrade" + std::to_string(extra - 1), 0), 1);
        EXPECT_EQ(world.prefs.GetFloat("Coin", 0), 1000.0f - static_cast<float>(7 + extra - 1));
        EXPECT_TRUE(world.Find(std::string(kPanel) + last + "/Marks/Mark 0")->ActiveInHierarchy());
    }
}

// ---------------------------------------------------------------- boards, music, battle

TEST_F(MenuTest, TheShopOperationStartsABattleBeforeTheFirstWin) {
    g.WriteAsset("scenes/GamePlay.json", R"({"entities": [{"name": "Battle"}]})");
    Open();
    g.Click("Menu/MainMenu/Shop");
    EXPECT_EQ(g.world().SceneName(), "GamePlay");
    EXPECT_NE(g.Find("Battle"), nullptr);
}

TEST_F(MenuTest, TheShopOpensFromTheMainMenuAfterAWinAndGoesBack) {
    g.prefs.SetFloat("Score", 250);
    g.prefs.SetFloat("Coin", 75);
    Open();
    EXPECT_TRUE(Source("MenuMusic")->IsPlaying());
    g.Click("Menu/MainMenu/Shop");
    EXPECT_TRUE(Active("Menu/Shop"));
    EXPECT_FALSE(Active("Menu/MainMenu"));
    EXPECT_EQ(PanelText("CoinText"), "75");
    EXPECT_TRUE(Source("ShopMusic")->IsPlaying());
    EXPECT_FALSE(Source("MenuMusic")->IsPlaying());
    g.Click(std::string(kPanel) + "Back");
    EXPECT_TRUE(Active("Menu/MainMenu"));
    EXPECT_FALSE(Active("Menu/Shop"));
    EXPECT_TRUE(Source("MenuMusic")->IsPlaying());
    EXPECT_FALSE(Source("ShopMusic")->IsPlaying());
}

TEST_F(MenuTest, ABattleLeftForTheShopOpensItOnceWithTheShopMusic) {
    g.prefs.SetFloat("Coin", 12.5f);
    Open(true);
    EXPECT_TRUE(Active("Menu/Shop"));
    EXPECT_FALSE(Active("Menu/MainMenu"));
    EXPECT_EQ(PanelText("CoinText"), "12.5");
    EXPECT_TRUE(Source("ShopMusic")->IsPlaying());
    EXPECT_FALSE(Source("MenuMusic")->IsPlaying());
    EXPECT_EQ(g.prefs.GetInt("GoToShop", -1), 0);

    ASSERT_TRUE(g.Load("Menu"));
    g.Step();
    EXPECT_TRUE(Active("Menu/MainMenu"));
    EXPECT_FALSE(Active("Menu/Shop"));
    EXPECT_TRUE(Source("MenuMusic")->IsPlaying());
}

TEST_F(MenuTest, TheMenuStartsWithTheClockRunningEvenIfTheBattleWasPaused) {
    g.world().Clock().SetTimeScale(0);
    Open();
    EXPECT_EQ(g.world().Clock().TimeScale(), 1);
}

TEST_F(MenuTest, MedalsBoardOpensAndClosesBackToTheMainMenu) {
    Open();
    g.Click("Menu/MainMenu/Medals");
    EXPECT_TRUE(Active("Menu/Medals"));
    EXPECT_FALSE(Active("Menu/MainMenu"));
    g.Click("Menu/Medals/Panel/Close");
    EXPECT_FALSE(Active("Menu/Medals"));
    EXPECT_TRUE(Active("Menu/MainMenu"));
}

TEST_F(MenuTest, TheSoundSwitchStopsAndRestartsTheMusicOfTheOpenBoard) {
    g.prefs.SetInt("Sound", 3);  // anything but 1 is off
    Menu& menu = Open();
    auto picture = [&] {
        return E("Menu/MainMenu/Sound")->GetComponent<hw::Image>()->GetSprite()->Path();
    };
    EXPECT_EQ(picture(), "sprites/ui_sound_off.svg");
    EXPECT_FALSE(menu.SoundTurnOn());
    EXPECT_FALSE(Source("MenuMusic")->IsPlaying());

    g.Click("Menu/MainMenu/Sound");
    EXPECT_EQ(g.prefs.GetInt("Sound", 0), 1);
    EXPECT_EQ(picture(), "sprites/ui_sound_on.svg");
    EXPECT_TRUE(menu.SoundTurnOn());
    EXPECT_TRUE(Source("MenuMusic")->IsPlaying());
    EXPECT_FALSE(Source("ShopMusic")->IsPlaying());

    g.Click("Menu/MainMenu/Sound");
    EXPECT_EQ(g.prefs.GetInt("Sound", 1), 0);
    EXPECT_EQ(picture(), "sprites/ui_sound_off.svg");
    EXPECT_FALSE(Source("MenuMusic")->IsPlaying());
}

TEST_F(MenuTest, PlayStartsABattle) {
    g.WriteAsset("scenes/GamePlay.json", R"({"entities": [{"name": "Battle"}]})");
    g.prefs.SetFloat("Score", 10);
    Open();
    g.Click("Menu/MainMenu/Play");
    EXPECT_EQ(g.world().SceneName(), "GamePlay");
}

// ---------------------------------------------------------------- rewarded video

TEST_F(MenuTest, ARewardWhileTheShopIsOpenShowsTheCoinsButLeavesTheBuyButton) {
    hw::ads::AdNetwork::Config config;
    config.latency = 0.1;
    config.videoLength = 2;
    hw::ads::AdNetwork& net = g.InstallAds(config);
    ASSERT_GT(kPlayer[0], 20);
    ASSERT_LE(kPlayer[0], 70);
    g.prefs.SetFloat("Coin", 20);
    Open(true);
    Select("Player Upgrade");
    ASSERT_FALSE(BuyShown());
    g.RunFor(0.2f);

    g.world().Get<ads>()->ShowRewardBasedVideo();
    ASSERT_TRUE(net.IsCovering());
    g.RunFor(2.5f);
    EXPECT_EQ(Coins(), 70);
    EXPECT_EQ(PanelText("CoinText"), "70");
    EXPECT_TRUE(g.GetLog().Contains("View reward video finish"));
    EXPECT_FALSE(BuyShown());
    net.CloseCurrent();
    g.Step();
    Select("Player Upgrade");
    EXPECT_TRUE(BuyShown());
}

TEST_F(MenuTest, TheVideoButtonAsksTheAdsBehaviourAndLogsWhenNothingIsReady) {
    Open();
    g.Click("Menu/MainMenu/RewardVideo");
    EXPECT_TRUE(g.GetLog().Contains("Reward based video ad is not ready yet"));
    EXPECT_EQ(Coins(), 0);
}

// ---------------------------------------------------------------- the autoplay shopper

TEST_F(MenuTest, TheShopperBuysTheCheapestAffordableLevelOfAnOpenLine) {
    // The gunner's third level against the helper's first; the missiles' first is the
    // cheapest of all but their line is still closed.
    ASSERT_LT(kHelper[0], kPlayer[2]);
    ASSERT_LT(kMissile[0], kHelper[0]);
    g.prefs.SetInt("PlayerUpgrade", 2);
    g.prefs.SetInt("HelperUpgradeUnlock", 1);
    const int coins = kPlayer[2] + 5;
    const int left = coins - kHelper[0];
    ASSERT_LT(left, std::min(kPlayer[2], kHelper[1]));
    g.prefs.SetFloat("Coin", static_cast<float>(coins));
    Menu& menu = Open(true);
    EXPECT_TRUE(AutoShopper::BuyOne(menu));
    EXPECT_EQ(g.prefs.GetInt("HelperUpgrade", 0), 1);
    EXPECT_EQ(Coins(), left);
    EXPECT_EQ(menu.SelectedLine(), kHelperLine);
    EXPECT_EQ(PanelText("CoinText"), Str(left));

    // What is left buys nothing: nothing changes.
    EXPECT_FALSE(AutoShopper::BuyOne(menu));
    EXPECT_EQ(Coins(), left);
    EXPECT_EQ(g.prefs.GetInt("PlayerUpgrade", 0), 2);
    EXPECT_EQ(menu.SelectedLine(), kHelperLine);
}

TEST_F(MenuTest, TheShopperSpendsUntilNothingIsAffordable) {
    g.prefs.SetFloat("Coin", 10000);
    Menu& menu = Open(true);
    int bought = 0;
    while (AutoShopper::BuyOne(menu) && bought < 100) ++bought;
    EXPECT_EQ(bought, 6);  // only the gunner is open
    EXPECT_EQ(g.prefs.GetInt("PlayerUpgrade", 0), 6);
    EXPECT_EQ(Coins(), 10000 - Sum(kPlayer, 6));
}

}  // namespace
}  // namespace game
