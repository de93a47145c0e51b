// Every board a player meets, drawn offscreen as the game draws it. The pictures
// go to $HW_SCREENSHOTS when set, so a person can look at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/ads/Ads.h"
#include "engine/render/Renderer.h"
#include "game/ads/ads.h"
#include "game/screens/Menu.h"
#include "game/screens/UIManager.h"
#include "tests/support/GameWorld.h"
#include "tests/support/FreshDir.h"

namespace {

namespace fs = std::filesystem;

struct ScreensTest : ::testing::Test {
    hw::test::GameWorld g{3, true};
    hw::ads::AdNetwork& network = g.InstallAds([] {
        hw::ads::AdNetwork::Config c;
        c.latency = 0.1;
        return c;
    }());
    fs::path dir;

    void SetUp() override {
        const char* env = std::getenv("HW_SCREENSHOTS");
        dir = env ? fs::path(env) : hw::test::FreshTempDir("hw-screens");
        fs::create_directories(dir);
        ASSERT_NE(g.GetRenderer(), nullptr);
    }
    void TearDown() override {
        if (!std::getenv("HW_SCREENSHOTS")) fs::remove_all(dir);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += hw::test::GameWorld::kFrame) g.Step();
    }
    void Shot(const char* name) {
        fs::path p = dir / (std::string(name) + ".png");
        ASSERT_TRUE(g.SaveScreenshot(p.string())) << name;
        EXPECT_GT(fs::file_size(p), 5000u) << name;
    }
    bool Active(const char* path) {
        hw::Entity* e = g.Find(path);
        return e && e->ActiveInHierarchy();
    }
};

TEST_F(ScreensTest, TheMenuBoardsAndTheRewardedVideo) {
    g.prefs.SetFloat("Score", 1200);
    g.prefs.SetFloat("Coin", 260);
    g.prefs.SetInt("HelperUpgradeUnlock", 1);
    g.prefs.SetInt("PlayerUpgrade", 2);
    g.prefs.SetInt("First Blood", 1);
    g.prefs.SetInt("Collect 200 coins", 1);
    ASSERT_TRUE(g.Load("Menu"));
    Run(0.5f);
    ASSERT_TRUE(Active("Menu/MainMenu"));
    Shot("menu_main");

    g.Click("Menu/MainMenu/Shop");
    ASSERT_TRUE(Active("Menu/Shop"));
    g.Click("Menu/Shop/Panel/Player Upgrade");
    EXPECT_EQ(g.world().Get<game::Menu>()->SelectedLine(), 0);  // the gunner, the table's first line
    Run(0.2f);
    Shot("menu_shop_selected");
    g.Click("Menu/Shop/Panel/Back");

    g.Click("Menu/MainMenu/Medals");
    ASSERT_TRUE(Active("Menu/Medals"));
    Run(0.2f);
    Shot("menu_medals");
    g.Click("Menu/Medals/Panel/Close");

    g.Click("Menu/MainMenu/ClearData");
    ASSERT_TRUE(Active("Menu/ClearData"));
    Run(0.2f);
    Shot("menu_clear_data");
    g.Click("Menu/ClearData/Panel/No");
    ASSERT_TRUE(Active("Menu/MainMenu"));

    g.Click("Menu/MainMenu/RewardVideo");
    Run(2.0f);
    ASSERT_TRUE(network.IsCovering());
    Shot("ad_rewarded_video");
    Run(4.0f);  // the video has paid out and shows its close button
    network.CloseCurrent();
    Run(0.2f);
    EXPECT_FLOAT_EQ(g.prefs.GetFloat("Coin", 0), 310);
}

TEST_F(ScreensTest, TheBattleBoardsTheBannerAndTheInterstitial) {
    g.prefs.SetInt("Level", 4);
    ASSERT_TRUE(g.Load("GamePlay"));
    Run(6.0f);
    Shot("battle");
    g.Click("HUD/PauseBtn");
    Run(0.5f);
    ASSERT_TRUE(Active("HUD/PauseBoard"));
    Shot("battle_pause");
    g.Click("HUD/PauseBoard/Resume");
    // Nobody defends the wall: the defeat board comes, with the banner, and the
    // third ended battle (threshold 3) brings the interstitial.
    game::ads::GameoverCounter(g.world()) = 2;
    ASSERT_TRUE(g.RunUntil([&] { return Active("HUD/ResultBoard"); }, 120));
    Run(0.5f);
    ASSERT_FALSE(network.VisibleBanners().empty());
    if (network.IsCovering()) {
        Shot("ad_interstitial");
        network.CloseCurrent();
        Run(0.2f);
    }
    Shot("battle_result_with_banner");
}

}  // namespace
