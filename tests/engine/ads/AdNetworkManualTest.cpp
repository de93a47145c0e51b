// Exact timing and ordering on the manual clock, plus the edges of the network's lifetime.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "tests/engine/ads/AdTestSupport.h"

namespace hw::ads {
namespace {

using testing::AnyAd;
using testing::Handles;
using testing::Kind;
using testing::Record;
using FillMode = AdNetwork::FillMode;

AdNetwork::Config Manual(FillMode fill = FillMode::Fill) {
    AdNetwork::Config config;
    config.fill = fill;
    config.threaded = false;
    return config;
}

AdRequest AnyRequest() {
    return AdRequest::Builder().Build();
}

TEST(AdNetworkManualTest, DefaultsAreTheGamesOwn) {
    const AdNetwork::Config config;
    EXPECT_EQ(config.fill, FillMode::Fill);
    EXPECT_EQ(config.latency, 0.4);
    EXPECT_EQ(config.slowLatency, 6.0);
    EXPECT_EQ(config.videoLength, 5.0);
    EXPECT_TRUE(config.threaded);
    EXPECT_EQ(config.reward.type, "coins");
    EXPECT_EQ(config.reward.amount, 1.0);
}

TEST(AdNetworkManualTest, AnAnswerIsProducedWhenDueAndDeliveredOnlyByPump) {
    AdNetwork net(Manual());
    AnyAd ad(net, Kind::Interstitial);
    ad.Load();
    net.Pump();
    net.Advance(0.399);
    net.Pump();
    EXPECT_EQ(ad.loaded, 0) << "answered early";
    net.Advance(0.001);
    EXPECT_EQ(ad.loaded, 0) << "delivered outside Pump";
    EXPECT_FALSE(ad.Client().IsLoaded());
    net.Pump();
    EXPECT_EQ(ad.loaded, 1);
}

TEST(AdNetworkManualTest, PumpDeliversInTheOrderTheNetworkProducedEvents) {
    AdNetwork net(Manual());
    std::vector<std::string> order;
    InterstitialAd first(net, "first");
    BannerView third(net, "third", AdSize::Banner(), AdPosition::Top);
    RewardBasedVideoAd& second = net.RewardBasedVideo();
    const Subscription firstLoaded = first.OnAdLoaded.Subscribe([&] { order.push_back("first"); });
    const Subscription secondLoaded =
        second.OnAdLoaded.Subscribe([&] { order.push_back("second"); });
    const Subscription thirdLoaded = third.OnAdLoaded.Subscribe([&] { order.push_back("third"); });

    first.LoadAd(AnyRequest());
    net.Advance(0.05);
    second.LoadAd(AnyRequest(), "video");
    net.Advance(0.05);
    third.LoadAd(AnyRequest());
    net.Advance(1.0);  // all three answers produced by one call, by due time
    net.Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(AdNetworkManualTest, EventsCausedInsideAHandlerWaitForTheNextPump) {
    AdNetwork net(Manual());
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    std::vector<std::string> log;
    const Handles recorded = Record(video, log);
    const Subscription showOnLoad = video.OnAdLoaded.Subscribe([&] { video.Show(); });
    video.LoadAd(AnyRequest(), "video");
    net.Advance(0.4);
    net.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(net.IsCovering()) << "the show itself happens at once";
    net.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "opening", "started"}));
}

TEST(AdNetworkManualTest, LoadingAgainWhileARequestIsOutSendsNoSecondRequest) {
    AdNetwork net(Manual());
    AnyAd ad(net, Kind::Banner);
    for (int i = 0; i < 10; ++i) ad.Load();
    EXPECT_EQ(net.RequestCount(), 1u);
    net.Advance(0.4);
    net.Pump();
    EXPECT_EQ(ad.loaded, 1);
    ad.Load();  // a refresh once answered is a new request
    EXPECT_EQ(net.RequestCount(), 2u);
}

TEST(AdNetworkManualTest, AFailedReloadKeepsTheAdAlreadyLoaded) {
    AdNetwork net(Manual());
    AnyAd ad(net, Kind::Interstitial);
    ad.Load();
    net.Advance(0.4);
    net.Pump();
    ASSERT_TRUE(ad.Client().IsLoaded());
    net.SetFillMode(FillMode::NoFill);
    ad.Load();
    net.Advance(0.4);
    net.Pump();
    EXPECT_EQ(ad.failed, 1);
    EXPECT_TRUE(ad.Client().IsLoaded());
}

TEST(AdNetworkManualTest, AnEmptyUnitIdFailsLikeAnyOtherAnswer) {
    AdNetwork net(Manual());
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    std::vector<std::string> log;
    const Handles recorded = Record(video, log);
    video.LoadAd(AnyRequest(), "");
    net.Pump();
    EXPECT_TRUE(log.empty());
    net.Advance(0.4);
    net.Pump();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("failed:", 0), 0u) << log[0];
    EXPECT_FALSE(video.IsLoaded());
}

TEST(AdNetworkManualTest, TheNetworkRemembersTheLastRequest) {
    AdNetwork net(Manual());
    EXPECT_EQ(net.LastRequest(), nullptr);
    net.RewardBasedVideo().LoadAd(
        AdRequest::Builder().AddTestDevice(AdRequest::kTestDeviceSimulator).Build(), "video");
    ASSERT_NE(net.LastRequest(), nullptr);
    EXPECT_TRUE(net.LastRequest()->HasTestDevice("SIMULATOR"));
    EXPECT_EQ(net.LastUnitId(), "video");
    EXPECT_EQ(net.RewardBasedVideo().UnitId(), "video");
}

TEST(AdNetworkManualTest, OnlyOneFullScreenAdAtATime) {
    AdNetwork net(Manual());
    InterstitialAd interstitial(net, "interstitial");
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    interstitial.LoadAd(AnyRequest());
    video.LoadAd(AnyRequest(), "video");
    net.Advance(0.4);
    net.Pump();
    video.Show();
    interstitial.Show();
    ASSERT_TRUE(net.IsCovering());
    EXPECT_EQ(net.Current()->kind, Showing::Kind::RewardedVideo);
    EXPECT_TRUE(interstitial.IsLoaded()) << "a refused show keeps the ad";
    net.CloseCurrent();
    interstitial.Show();
    EXPECT_EQ(net.Current()->kind, Showing::Kind::Interstitial);
}

TEST(AdNetworkManualTest, BadTimeStepsAreIgnored) {
    AdNetwork net(Manual());
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    int rewards = 0;
    const Subscription counted = video.OnAdRewarded.Subscribe([&](Reward) { ++rewards; });
    video.LoadAd(AnyRequest(), "video");
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        net.Advance(bad);
        net.Pump();
    }
    EXPECT_FALSE(video.IsLoaded());
    net.Advance(0.4);
    net.Pump();
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    for (double bad : {-10.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        net.Update(bad);
        net.Pump();
    }
    EXPECT_EQ(net.Current()->elapsed, 0.0);
    EXPECT_EQ(rewards, 0);
}

TEST(AdNetworkManualTest, AHandlerMayDeleteItsAdAndMakeANewOne) {
    AdNetwork net(Manual());
    auto ad = std::make_unique<InterstitialAd>(net, "interstitial");
    int closedCalls = 0;
    const Subscription replaceOnClose = ad->OnAdClosed.Subscribe([&] {
        ++closedCalls;
        ad = std::make_unique<InterstitialAd>(net, "interstitial");
        ad->LoadAd(AnyRequest());
    });
    const Subscription lateClose =
        ad->OnAdClosed.Subscribe([&] { ++closedCalls; });  // belongs to the deleted ad: never runs
    ad->LoadAd(AnyRequest());
    net.Advance(0.4);
    net.Pump();
    ad->Show();
    net.CloseCurrent();
    net.Pump();
    EXPECT_EQ(closedCalls, 1);
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->IsLoading());
    net.Advance(0.4);
    net.Pump();
    EXPECT_TRUE(ad->IsLoaded());
}

TEST(AdNetworkManualTest, AdsThatOutliveTheirNetworkStayQuiet) {
    auto net = std::make_unique<AdNetwork>(Manual());
    InterstitialAd interstitial(*net, "interstitial");
    BannerView banner(*net, "banner", AdSize::Banner(), AdPosition::Bottom);
    interstitial.LoadAd(AnyRequest());
    banner.LoadAd(AnyRequest());
    net.reset();
    EXPECT_FALSE(interstitial.IsLoading());
    interstitial.LoadAd(AnyRequest());
    interstitial.Show();
    interstitial.Destroy();
    banner.LoadAd(AnyRequest());
    banner.Show();
    EXPECT_FALSE(banner.IsVisible());
}

TEST(AdNetworkManualTest, AdvanceDoesNotDriveAThreadedNetwork) {
    AdNetwork::Config config;
    config.latency = 30.0;
    AdNetwork net(config);
    AnyAd ad(net, Kind::RewardedVideo);
    ad.Load();
    net.Advance(100.0);
    net.Pump();
    EXPECT_EQ(ad.loaded, 0);
}

TEST(AdNetworkManualTest, ShuttingDownDoesNotWaitForRequestsStillOut) {
    const auto start = std::chrono::steady_clock::now();
    {
        AdNetwork::Config config;
        config.latency = 30.0;
        AdNetwork net(config);
        AnyAd ad(net, Kind::Interstitial);
        ad.Load();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(AdNetworkManualTest, RemovedBannersLeaveTheDrawList) {
    AdNetwork net(Manual());
    BannerView top(net, "top", AdSize::Banner(), AdPosition::Top);
    auto bottom = std::make_unique<BannerView>(net, "bottom", AdSize{468, 60}, AdPosition::Bottom);
    top.Show();
    bottom->Show();
    top.LoadAd(AnyRequest());
    bottom->LoadAd(AnyRequest());
    net.Advance(0.4);
    net.Pump();
    EXPECT_EQ(net.VisibleBanners(), (std::vector<const BannerView*>{&top, bottom.get()}));
    bottom.reset();
    EXPECT_EQ(net.VisibleBanners(), (std::vector<const BannerView*>{&top}));
}

TEST(AdNetworkManualTest, FillModesParseFromTheirNames) {
    struct Case {
        const char* text;
        std::optional<FillMode> mode;
    };
    const Case cases[] = {{"fill", FillMode::Fill},  {"nofill", FillMode::NoFill},
                          {"slow", FillMode::Slow},  {"NoFill", FillMode::NoFill},
                          {"no-fill", std::nullopt}, {"", std::nullopt},
                          {"fills", std::nullopt},   {"slo", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AdNetwork::ParseFillMode(c.text), c.mode);
        if (c.mode) {
            EXPECT_EQ(AdNetwork::ParseFillMode(AdNetwork::FillModeName(*c.mode)), c.mode);
        }
    }
}

}  // namespace
}  // namespace hw::ads
