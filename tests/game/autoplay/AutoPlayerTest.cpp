// The autoplay player wins a short battle through the pointer alone, reports it
// with what the save holds afterwards, and replays it the same with a seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/input/Input.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/screens/UIManager.h"
#include "tests/game/combat/PlayerSide.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

std::vector<BattleReport> PlayOneBattle(uint64_t seed,
                                        AutoPlayer::Skill skill = AutoPlayer::Skill::Perfect) {
    hw::test::GameWorld g(seed);
    std::vector<std::string> levels(5, testing::LevelJson({{"NORMAL_ON_GROUND", 600, 1, 0}}));
    levels[3] = testing::LevelJson(
        {{"NORMAL_ON_GROUND", 0.5f, 3, 1}, {"NORMAL_ON_AIR", 1, 2, 1}});  // 100 and 150 a kill
    g.prefs.SetInt("Level", 4);
    g.prefs.SetFloat("Coin", 10);
    g.WriteAsset("scenes/GamePlay.json", testing::PlayerSideScene("", levels));
    g.WriteAsset("scenes/Menu.json", R"({ "entities": [ { "name": "Empty menu" } ] })");
    if (!g.Load("GamePlay")) return {};
    AutoPlayer::Settings s;
    s.seed = seed;
    s.skill = skill;
    AutoPlayer player(g.world(), *g.world().Get<hw::Input>(), s);
    std::vector<BattleReport> seen;
    const hw::Subscription reports = player.OnBattle.Subscribe([&](const BattleReport& r) { seen.push_back(r); });
    for (int i = 0; i < 60 * 90 && seen.empty(); ++i) {
        player.Update(false);
        g.Step();
    }
    if (!seen.empty()) {
        EXPECT_EQ(g.world().SceneName(), "Menu");
        EXPECT_FLOAT_EQ(seen[0].score, g.prefs.GetFloat("Score", -1));
        EXPECT_FLOAT_EQ(seen[0].coins, g.prefs.GetFloat("Coin", -1));
    }
    return seen;
}

// Input besides the autoplay player's own opens the pause board mid-battle: its way out is
// no victory, and the report says the battle was left undecided.
TEST(AutoPlayerTest, ABattleLeftFromThePauseBoardIsReportedAsAbandoned) {
    hw::test::GameWorld g(5);
    // The only enemy comes after ten minutes: nothing can be won before the pause.
    std::vector<std::string> levels(5, testing::LevelJson({{"NORMAL_ON_GROUND", 600, 1, 0}}));
    g.prefs.SetInt("Level", 4);
    g.WriteAsset("scenes/GamePlay.json", testing::PlayerSideScene("", levels));
    g.WriteAsset("scenes/Menu.json", R"({ "entities": [ { "name": "Empty menu" } ] })");
    ASSERT_TRUE(g.Load("GamePlay"));
    AutoPlayer player(g.world(), *g.world().Get<hw::Input>(), AutoPlayer::Settings{});
    std::vector<BattleReport> seen;
    const hw::Subscription reports = player.OnBattle.Subscribe([&](const BattleReport& r) { seen.push_back(r); });
    for (int i = 0; i < 60 * 20 && seen.empty(); ++i) {
        if (i == 120) g.world().Get<UIManager>()->PauseGame();
        player.Update(false);
        g.Step();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].victory);
    EXPECT_TRUE(seen[0].abandoned);
    EXPECT_EQ(g.prefs.GetInt("Level", 0), 4);
}

// A player that takes the menu's rewarded video waits a moment for the network to offer it:
// a network that answers at once pays the video's coins before the next battle, a slow one
// (which answers after the wait) and an empty one do not, and the player plays on either way.
TEST(AutoPlayerTest, TakesTheMenusRewardedVideoOnlyWhenTheNetworkOffersItInTime) {
    using Fill = hw::ads::AdNetwork::FillMode;
    struct Case {
        const char* name;
        Fill fill;
        float coins;  // when the battle opens
    };
    const Case cases[] = {
        {"fill", Fill::Fill, 10 + 50},
        {"slow", Fill::Slow, 10},
        {"nofill", Fill::NoFill, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hw::test::GameWorld g(1);
        hw::ads::AdNetwork::Config config;
        config.fill = c.fill;
        ASSERT_LT(config.latency, AutoPlayer::kVideoWait);
        ASSERT_GT(config.slowLatency, AutoPlayer::kVideoWait);
        hw::ads::AdNetwork& net = g.InstallAds(config);
        g.prefs.SetFloat("Coin", 10);
        ASSERT_TRUE(g.Load("Menu"));
        AutoPlayer::Settings s;
        s.shop = false;
        s.takeVideos = true;
        AutoPlayer player(g.world(), *g.world().Get<hw::Input>(), s);
        float menuTime = 0;
        bool covered = false;
        for (int i = 0; i < 60 * 30 && g.world().SceneName() == "Menu"; ++i) {
            covered = covered || net.IsCovering();
            player.Update(net.IsCovering());
            g.Step();
            if (g.world().SceneName() == "Menu") menuTime = g.Now();
        }
        ASSERT_EQ(g.world().SceneName(), "GamePlay");
        EXPECT_FLOAT_EQ(g.prefs.GetFloat("Coin", -1), c.coins);
        EXPECT_EQ(covered, c.fill == Fill::Fill);
        if (c.fill != Fill::Fill) {
            EXPECT_GE(menuTime, AutoPlayer::kVideoWait);
            EXPECT_LT(menuTime, AutoPlayer::kVideoWait + 0.5f);
        }
    }
}

TEST(AutoPlayerTest, WinsAShortBattleThroughThePointerAndReportsWhatWasStored) {
    const std::vector<BattleReport> first = PlayOneBattle(3);
    ASSERT_EQ(first.size(), 1u);
    const BattleReport& r = first[0];
    EXPECT_EQ(r.battle, 1);
    EXPECT_EQ(r.level, 4);
    EXPECT_TRUE(r.victory);
    EXPECT_FLOAT_EQ(r.score, 3 * 100 + 2 * 150) << "every kill scored";
    // Coins are kept only when collected: every kill drops two, each worth two.
    EXPECT_GT(r.coins, 10);
    EXPECT_LE(r.coins, 10 + 5 * 2 * 2);
    EXPECT_GT(r.wall, 0);
    EXPECT_GT(r.time, 3);

    const std::vector<BattleReport> again = PlayOneBattle(3);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].coins, r.coins);
    EXPECT_EQ(again[0].wall, r.wall);
    EXPECT_EQ(again[0].time, r.time);
}

// A person's hand wins the same easy battle, only later: it reacts, travels and
// misses, and sweeps coins only between the waves.
TEST(AutoPlayerTest, TheHumanSkillWinsTheEasyBattleSlowerAndTheSameWithASeed) {
    const std::vector<BattleReport> perfect = PlayOneBattle(3);
    const std::vector<BattleReport> human = PlayOneBattle(3, AutoPlayer::Skill::Human);
    ASSERT_EQ(perfect.size(), 1u);
    ASSERT_EQ(human.size(), 1u);
    EXPECT_TRUE(human[0].victory);
    EXPECT_FLOAT_EQ(human[0].score, perfect[0].score) << "every kill scored";
    EXPECT_LE(human[0].wall, perfect[0].wall);
    EXPECT_GT(human[0].time, perfect[0].time);

    const std::vector<BattleReport> again = PlayOneBattle(3, AutoPlayer::Skill::Human);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].time, human[0].time);
    EXPECT_EQ(again[0].coins, human[0].coins);
}

}  // namespace
}  // namespace game
