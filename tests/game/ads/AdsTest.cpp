#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ads/Ads.h"
#include "engine/data/Json.h"
#include "game/ads/ads.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using hw::ads::AdNetwork;

constexpr const char* kDevice = "0123456789ABCDEF0123456789abcdef";

// The ads behaviour alone in a scene, on the program's network answering on the frame clock,
// the way the program runs headless: every frame is the world's one frame function, whose ads
// phase brings the answers and events before the scene's own steps.
class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override { ads::GameoverCounter(g.world()) = 0; }

    void Start(AdNetwork::Config config = {}) {
        if (config.latency == AdNetwork::Config{}.latency) config.latency = 0.25;
        net = &g.InstallAds(config);
    }

    static hw::Json Fields(int threshold) {
        return {{"BannerId", "test-banner"}, {"InterstitialId", "test-interstitial"},
                {"RewardID", "test-video"},  {"showInterstitialEveryXGameover", threshold},
                {"RewardedVideo", 50},       {"testDeviceId", kDevice}};
    }
    void WriteScene(const std::string& name, const hw::Json& fields) {
        hw::Json scene = {
            {"entities", hw::Json::array({{{"name", "Ads"}, {"behaviours", {{"ads", fields}}}}})}};
        g.WriteAsset("scenes/" + name + ".json", scene.dump());
    }
    // Loads a scene holding one ads entity and runs its first frame.
    void Open(int threshold, const std::string& name = "AdsScene") {
        WriteScene(name, Fields(threshold));
        ASSERT_TRUE(g.Load(name));
        Frame();
    }

    void Frame(int n = 1) { g.Step(n); }
    void RunFor(double seconds) { Frame(static_cast<int>(seconds / kFrame + 0.5)); }
    bool Covering(hw::ads::Showing::Kind kind) {
        return net->Current() && net->Current()->kind == kind;
    }
    float Coins() { return g.prefs.GetFloat("Coin", 0); }

    static constexpr double kFrame = 1.0 / 60.0;
    hw::test::GameWorld g;
    AdNetwork* net = nullptr;
};

TEST_F(AdsTest, TheDuplicateOfALaterSceneRemovesItselfAndTheFirstKeepsWorking) {
    Start();
    Open(2, "Menu");
    ads* first = g.world().Get<ads>();
    ASSERT_NE(first, nullptr);
    RunFor(1);
    const auto requests = net->RequestCount();
    EXPECT_EQ(requests, 3u);  // banner, interstitial, video

    // Back from a battle: the menu scene brings its own ads entity again, here with another
    // threshold, which must not touch the count of the one that stays.
    WriteScene("Menu", Fields(1));
    ASSERT_TRUE(g.Load("Menu"));
    EXPECT_EQ(g.world().FindBehaviours<ads>().size(), 2u);
    ads::GameoverCounter(g.world()) = 1;
    Frame();
    EXPECT_EQ(g.world().FindBehaviours<ads>().size(), 1u);
    EXPECT_EQ(g.world().Get<ads>(), first);
    EXPECT_EQ(net->RequestCount(), requests);
    EXPECT_EQ(ads::GameoverCounter(g.world()), 1);
    EXPECT_FALSE(net->IsCovering());

    first->ShowBannerAds();
    EXPECT_EQ(net->VisibleBanners().size(), 1u);
    first->HideBannerAds();
    EXPECT_TRUE(net->VisibleBanners().empty());

    ads::GameoverCounter(g.world()) = 2;
    Frame();
    EXPECT_TRUE(Covering(hw::ads::Showing::Kind::Interstitial));
    EXPECT_EQ(ads::GameoverCounter(g.world()), 0);
}

TEST_F(AdsTest, TwoNewAdsEntitiesInOneSceneLeaveOneAlive) {
    Start();
    hw::Json twice = {{"entities", hw::Json::array({
                                       {{"name", "Ads"}, {"behaviours", {{"ads", Fields(1)}}}},
                                       {{"name", "Ads 2"}, {"behaviours", {{"ads", Fields(1)}}}},
                                   })}};
    g.WriteAsset("scenes/Twice.json", twice.dump());
    ASSERT_TRUE(g.Load("Twice"));
    Frame(2);
    ASSERT_EQ(g.world().FindBehaviours<ads>().size(), 1u);
    EXPECT_EQ(g.world().FindBehaviours<ads>()[0], g.world().Get<ads>());
}

// Six result boards, one at a time, each closed again before the next: which of them opened an
// interstitial ("1") and which did not ("0").
TEST_F(AdsTest, TheThresholdDecidesWhichResultBoardsAttemptAnInterstitial) {
    const std::pair<int, const char*> cases[] = {
        {0, "111111"}, {1, "111111"}, {3, "001001"}, {2, "010101"}, {-1, "000000"}};
    for (const auto& [threshold, expected] : cases) {
        SCOPED_TRACE("threshold " + std::to_string(threshold));
        Start();
        Open(threshold, "Threshold" + std::to_string(threshold + 10));
        RunFor(1);
        std::string shown;
        for (int board = 0; board < 6; ++board) {
            ++ads::GameoverCounter(g.world());
            Frame();
            const bool opened = Covering(hw::ads::Showing::Kind::Interstitial);
            shown += opened ? '1' : '0';
            if (opened) {
                EXPECT_EQ(ads::GameoverCounter(g.world()), 0);
            }
            net->CloseCurrent();
            RunFor(1);
        }
        EXPECT_EQ(shown, expected);
        ads::GameoverCounter(g.world()) = 0;
        g.world().UnloadScene();
        g.world().Set<AdNetwork>(nullptr);
        // The survivor of this round goes with its world's scene only at the end: remove it now.
        for (ads* a : g.world().FindBehaviours<ads>()) g.world().Destroy(&a->GetEntity());
        g.Step();
        ASSERT_EQ(g.world().Get<ads>(), nullptr);
    }
}

TEST_F(AdsTest, AnInterstitialNotLoadedWhenDueShowsNothingAndANewOneLoads) {
    AdNetwork::Config config;
    config.fill = AdNetwork::FillMode::NoFill;
    Start(config);
    Open(1);
    RunFor(1);
    ads::GameoverCounter(g.world()) = 1;
    const auto before = net->RequestCount();
    g.Step();  // one frame, in which no answer of the network is due
    EXPECT_FALSE(net->IsCovering());
    EXPECT_EQ(ads::GameoverCounter(g.world()), 0);
    EXPECT_EQ(net->RequestCount(), before + 1);
    EXPECT_EQ(net->LastUnitId(), "test-interstitial");
    ASSERT_NE(net->LastRequest(), nullptr);
    EXPECT_TRUE(
        net->LastRequest()->TestDevices().empty());  // interstitials go out with an empty request

    // Once the network fills again, the next due board shows the new one.
    net->SetFillMode(AdNetwork::FillMode::Fill);
    ads::GameoverCounter(g.world()) = 1;
    Frame();
    RunFor(1);
    ads::GameoverCounter(g.world()) = 1;
    Frame();
    EXPECT_TRUE(Covering(hw::ads::Showing::Kind::Interstitial));
}

TEST_F(AdsTest, AShownInterstitialStaysUntilThePlayerClosesIt) {
    Start();
    Open(1);
    RunFor(1);
    ads::GameoverCounter(g.world()) = 1;
    Frame();
    ASSERT_TRUE(Covering(hw::ads::Showing::Kind::Interstitial));
    RunFor(5);
    EXPECT_TRUE(Covering(hw::ads::Showing::Kind::Interstitial));
    net->CloseCurrent();
    Frame();
    EXPECT_FALSE(net->IsCovering());
}

TEST_F(AdsTest, AVideoAskedForBeforeItLoadedIsReportedAndPaysNothing) {
    Start();
    Open(1);
    g.world().Get<ads>()->ShowRewardBasedVideo();
    EXPECT_TRUE(g.GetLog().Contains("Reward based video ad is not ready yet"));
    EXPECT_FALSE(net->IsCovering());
    RunFor(6);
    EXPECT_EQ(Coins(), 0);

    g.GetLog().Clear();
    g.world().Get<ads>()->ShowRewardBasedVideo();
    EXPECT_FALSE(g.GetLog().Contains("Reward based video ad is not ready yet"));
    EXPECT_TRUE(net->IsCovering());
}

TEST_F(AdsTest, AWatchedVideoPaysRewardedVideoCoinsAndTheNextOneLoadsAfterTheClose) {
    AdNetwork::Config config;
    config.videoLength = 3;
    config.reward = {"gems", 7};  // what the network says is not what the game pays
    Start(config);
    g.prefs.SetFloat("Coin", 10);
    Open(1);
    RunFor(1);
    g.world().Get<ads>()->ShowRewardBasedVideo();
    ASSERT_TRUE(Covering(hw::ads::Showing::Kind::RewardedVideo));
    RunFor(3.5);
    // No menu is loaded here: the coins go straight into the saved game.
    EXPECT_EQ(Coins(), 60);
    EXPECT_FALSE(net->RewardBasedVideo().IsLoaded());

    const auto before = net->RequestCount();
    net->CloseCurrent();
    Frame();
    EXPECT_EQ(net->RequestCount(), before + 1);
    EXPECT_EQ(net->LastUnitId(), "test-video");
    RunFor(1);
    EXPECT_TRUE(net->RewardBasedVideo().IsLoaded());
    EXPECT_EQ(Coins(), 60);
}

TEST_F(AdsTest, AVideoClosedBeforeItsEndPaysNothingAndLoadsTheNext) {
    AdNetwork::Config config;
    config.videoLength = 3;
    Start(config);
    Open(1);
    RunFor(1);
    g.world().Get<ads>()->ShowRewardBasedVideo();
    RunFor(1.5);
    net->CloseCurrent();
    RunFor(1);
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(net->RewardBasedVideo().IsLoaded());
}

TEST_F(AdsTest, AFailedVideoLoadIsRetriedAtOnce) {
    AdNetwork::Config config;
    config.fill = AdNetwork::FillMode::NoFill;
    Start(config);
    Open(1);
    RunFor(0.2);
    const auto before = net->RequestCount();
    RunFor(0.1);  // the first answers (failures) come in here
    EXPECT_GT(net->RequestCount(), before);
    EXPECT_EQ(net->LastUnitId(), "test-video");
    EXPECT_TRUE(net->RewardBasedVideo().IsLoading());
}

TEST_F(AdsTest, TheVideoRequestCarriesItsContentInOrder) {
    Start();
    Open(1);
    const hw::ads::AdRequest* request = net->LastRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(net->LastUnitId(), "test-video");
    EXPECT_EQ(request->TestDevices(), (std::vector<std::string>{"SIMULATOR", kDevice}));
    EXPECT_EQ(request->Keywords(), (std::vector<std::string>{"game"}));
    EXPECT_EQ(request->ChildDirected(), std::optional<bool>(false));
    using Extra = std::pair<std::string, std::string>;
    EXPECT_EQ(request->Extras(), (std::vector<Extra>{{"color_bg", "9B30FF"}}));
}

TEST_F(AdsTest, TheBannerIsAStandardStripAtTheBottomHiddenUntilShown) {
    Start();
    Open(1);
    RunFor(1);
    EXPECT_TRUE(net->VisibleBanners().empty());
    g.world().Get<ads>()->ShowBannerAds();
    ASSERT_EQ(net->VisibleBanners().size(), 1u);
    const hw::ads::BannerView& banner = *net->VisibleBanners()[0];
    EXPECT_EQ(banner.UnitId(), "test-banner");
    EXPECT_EQ(banner.Size(), hw::ads::AdSize::Banner());
    EXPECT_EQ(banner.Position(), hw::ads::AdPosition::Bottom);
}

TEST_F(AdsTest, WithoutANetworkEveryCallIsQuiet) {
    Open(1);
    ads* a = g.world().Get<ads>();
    ASSERT_NE(a, nullptr);
    a->ShowBannerAds();
    a->HideBannerAds();
    a->showAds();
    a->RequestRewardBasedVideo();
    a->ShowRewardBasedVideo();
    EXPECT_TRUE(g.GetLog().Contains("Reward based video ad is not ready yet"));
}

TEST_F(AdsTest, BadAdSettingsAreLoadErrors) {
    struct Case {
        const char* field;
        hw::Json value;
        const char* error;
    };
    const Case cases[] = {
        {"testDeviceId", "0123456789ABCDEF", "testDeviceId: expected 32 hexadecimal digits"},
        {"testDeviceId", "0123456789ABCDEF0123456789ABCDEG",
         "testDeviceId: expected 32 hexadecimal digits"},
        {"BannerId", "", "BannerId: expected an ad unit id"},
        {"RewardID", nullptr, "RewardID: a value is required"},
        {"RewardedVideo", -5, "RewardedVideo: expected a value between 0 and"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        hw::Json fields = Fields(1);
        if (c.value.is_null())
            fields.erase(c.field);
        else
            fields[c.field] = c.value;
        const std::string name = "Bad" + std::to_string(n++);
        WriteScene(name, fields);
        std::string all;
        for (const auto& e : g.LoadErrors(name)) all += e + "\n";
        EXPECT_NE(all.find(c.error), std::string::npos) << all;
    }
}

}  // namespace
}  // namespace game
