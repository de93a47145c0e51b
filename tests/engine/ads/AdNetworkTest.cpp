// Network behaviour that must hold whether answers come from the worker thread or from the
// manual clock; every test here runs in both modes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

#include "tests/engine/ads/AdTestSupport.h"

namespace hw::ads {
namespace {

using testing::AnyAd;
using testing::Handles;
using testing::kAllKinds;
using testing::Kind;
using testing::KindName;
using testing::Record;
using FillMode = AdNetwork::FillMode;
using Clock = std::chrono::steady_clock;

// Runs each ad scenario on both the manual clock and the worker thread through one set of fixture
// helpers. A test builds its network with Make, loads an ad, then lets Frame, RunUntil or Wait
// pass time and Pump until the answer arrives. Once an ad is showing, Update, ClickCurrent and
// CloseCurrent drive it directly in either mode, and the next Pump delivers its events. Simulated
// time is counted beside the network's clock, so tests go through the helpers rather than call
// Advance themselves.
enum class Mode { Manual, Threaded };

// GoogleTest finds this by argument-dependent lookup and prints the mode by name instead of as raw
// bytes.
void PrintTo(Mode mode, std::ostream* os) {
    *os << (mode == Mode::Manual ? "manual" : "threaded");
}

constexpr double kFrame = 1.0 / 60.0;
// Built with std::to_string because Record formats the amount the same way, giving
// "rewarded:coins:1.000000". The type and amount are the default reward, which MakeConfig leaves
// alone.
const std::string kReward = "rewarded:coins:" + std::to_string(1.0);

class AdNetworkTest : public ::testing::TestWithParam<Mode> {
  protected:
    bool Threaded() const { return GetParam() == Mode::Threaded; }
    // Threaded runs use short real delays; the manual clock uses the game's own.
    double Latency() const { return Threaded() ? 0.01 : 0.4; }
    // Must stay well above three times Latency(), the time the slow-mode test waits before
    // expecting silence: 0.03 s against 0.3 s threaded, 1.2 s against 6.0 s manual.
    double SlowLatency() const { return Threaded() ? 0.3 : 6.0; }

    AdNetwork::Config MakeConfig(FillMode fill) const {
        AdNetwork::Config config;
        config.fill = fill;
        config.latency = Latency();
        config.slowLatency = SlowLatency();
        config.videoLength = 5.0;
        config.threaded = Threaded();
        return config;
    }
    AdNetwork& Make(FillMode fill = FillMode::Fill) { return Make(MakeConfig(fill)); }
    // Replaces the previous network, so references from an earlier Make dangle after this call.
    // Tests that loop over cases declare their ads inside the loop body, so those are gone before
    // the next network is made.
    AdNetwork& Make(const AdNetwork::Config& config) {
        net_ = std::make_unique<AdNetwork>(config);
        return *net_;
    }

    // One frame of the game loop: time passes (simulated, or a real millisecond), then Pump.
    void Frame() {
        if (Threaded()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            net_->Advance(kFrame);
            // Kept in step with every Advance, since RunUntil and SinceMark read this count and
            // not the network's clock.
            simulated_ += kFrame;
        }
        net_->Pump();
    }
    // Runs frames until done() holds; false after a simulated minute, or ten real seconds (a
    // busy machine may starve the network thread for a while).
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        // Counted from now, because simulated_ is not reset between networks or between runs in
        // one test.
        const double simulatedLimit = simulated_ + 60.0;
        // The condition is checked before each frame, so one that already holds returns true
        // without passing time or pumping.
        while (!done()) {
            if (Threaded() ? Clock::now() > deadline : simulated_ > simulatedLimit) return false;
            Frame();
        }
        return true;
    }
    // Lets time pass and pumps, expecting nothing in particular.
    void Wait(double seconds) {
        // Takes the whole span as one step followed by a single Pump, unlike RunUntil, which pumps
        // every frame.
        if (Threaded()) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        } else {
            net_->Advance(seconds);
            simulated_ += seconds;
        }
        net_->Pump();
    }
    // Call this before Load, so that the time measured by SinceMark covers the whole request. Both
    // clocks are noted, and SinceMark reads the one that fits the mode.
    void Mark() {
        markReal_ = Clock::now();
        markSimulated_ = simulated_;
    }
    double SinceMark() const {
        if (Threaded()) return std::chrono::duration<double>(Clock::now() - markReal_).count();
        return simulated_ - markSimulated_;
    }

    // The fixture is destroyed after the test body returns, so this network outlives the ads and
    // subscriptions that are locals of a test.
    std::unique_ptr<AdNetwork> net_;
    double simulated_ = 0.0;
    double markSimulated_ = 0.0;
    Clock::time_point markReal_;
};

TEST_P(AdNetworkTest, EveryKindFillsAfterTheLatencyAndNeverWithinTheLoadCall) {
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        AdNetwork& net = Make();
        AnyAd ad(net, kind);
        Mark();
        ad.Load();
        // These checks hold in threaded mode too, where a stall here could outlast the 10 ms
        // latency: no Pump has run, so an answer must not have changed the ad yet.
        EXPECT_FALSE(ad.Client().IsLoaded());
        EXPECT_TRUE(ad.Client().IsLoading());
        EXPECT_EQ(ad.loaded, 0);
        EXPECT_EQ(net.RequestCount(), 1u);

        ASSERT_TRUE(RunUntil([&] { return ad.loaded > 0; }));
        EXPECT_GE(SinceMark(), Latency());
        // Only the manual clock allows an upper bound, as a real thread may be scheduled late. The
        // 0.4 s latency is 24 frames, and rounding may push the answer to the 25th at about 0.417
        // s, still under the limit of 0.425 s.
        if (!Threaded()) {
            EXPECT_LT(SinceMark(), Latency() + 1.5 * kFrame);
        }
        EXPECT_EQ(ad.loaded, 1);
        EXPECT_EQ(ad.failed, 0);
        EXPECT_TRUE(ad.Client().IsLoaded());
        EXPECT_FALSE(ad.Client().IsLoading());

        // Three more latencies give a stray second answer time to arrive and be counted.
        Wait(3 * Latency());
        EXPECT_EQ(ad.loaded, 1) << "one request, one answer";
    }
}

TEST_P(AdNetworkTest, NoFillReportsAFailureAfterTheLatency) {
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        AdNetwork& net = Make(FillMode::NoFill);
        AnyAd ad(net, kind);
        Mark();
        ad.Load();
        ASSERT_TRUE(RunUntil([&] { return ad.failed > 0; }));
        EXPECT_GE(SinceMark(), Latency());
        EXPECT_EQ(ad.failed, 1);
        // The exact reason text is part of what the game sees, so rewording it breaks this test.
        EXPECT_EQ(ad.lastReason, "No fill");
        EXPECT_EQ(ad.loaded, 0);
        EXPECT_FALSE(ad.Client().IsLoaded());
        EXPECT_FALSE(ad.Client().IsLoading());
    }
}

TEST_P(AdNetworkTest, SlowModeFillsOnlyAfterTheSlowLatency) {
    AdNetwork& net = Make(FillMode::Slow);
    AnyAd ad(net, Kind::RewardedVideo);
    Mark();
    ad.Load();
    // Long enough for a normal fill, at 1.2 s of the 6.0 s manual delay or 0.03 s of the 0.3 s
    // threaded one, so an answer here means the slow latency was not used.
    Wait(3 * Latency());
    EXPECT_FALSE(ad.Client().IsLoaded());
    EXPECT_EQ(ad.loaded + ad.failed, 0);
    ASSERT_TRUE(RunUntil([&] { return ad.loaded > 0; }));
    EXPECT_GE(SinceMark(), SlowLatency());
    EXPECT_EQ(ad.failed, 0);
}

TEST_P(AdNetworkTest, RewardedVideoRunsOpeningStartedRewardedClosed) {
    AdNetwork& net = Make();
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    std::vector<std::string> log;
    const Handles recorded = Record(video, log);
    video.LoadAd(AdRequest::Builder().Build(), "video-unit");
    ASSERT_TRUE(RunUntil([&] { return video.IsLoaded(); }));

    video.Show();
    EXPECT_FALSE(video.IsLoaded()) << "each video shows once";
    EXPECT_TRUE(net.IsCovering());
    // Used only until the first Update. Later checks ask Current() again, and it returns null once
    // the video is closed.
    const Showing* showing = net.Current();
    ASSERT_NE(showing, nullptr);
    EXPECT_EQ(showing->kind, Showing::Kind::RewardedVideo);
    EXPECT_EQ(showing->unitId, "video-unit");
    EXPECT_EQ(showing->videoLength, 5.0);
    EXPECT_EQ(showing->elapsed, 0.0);
    EXPECT_FALSE(showing->rewarded);
    EXPECT_FALSE(showing->Closable());
    EXPECT_EQ(log, (std::vector<std::string>{"loaded"})) << "nothing within the Show call";

    // No time needs to pass: Show has already queued both events, and one Pump delivers them in
    // order.
    net.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "opening", "started"}));

    // Update moves the video's countdown, while Advance moves the clock that requests wait on. Two
    // steps of 2.5 make exactly 5.0 in floating point, so plain equality is fine.
    net.Update(2.5);
    net.Pump();
    EXPECT_EQ(net.Current()->elapsed, 2.5);
    EXPECT_EQ(net.Current()->Remaining(), 2.5);
    EXPECT_EQ(log.size(), 3u) << "no reward halfway";

    net.Update(2.5);
    // The reward is marked on the showing within Update, while the OnAdRewarded handler waits for
    // the Pump below.
    EXPECT_TRUE(net.Current()->rewarded);
    EXPECT_TRUE(net.Current()->Closable());
    net.Update(1.0);
    EXPECT_EQ(net.Current()->elapsed, 5.0) << "the countdown stops at the video's end";
    net.Pump();
    net.CloseCurrent();
    EXPECT_FALSE(net.IsCovering());
    EXPECT_EQ(net.Current(), nullptr);
    net.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "opening", "started", kReward, "closed"}));
}

TEST_P(AdNetworkTest, ClosingAVideoBeforeItsEndPaysNothing) {
    AdNetwork& net = Make();
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    std::vector<std::string> log;
    const Handles recorded = Record(video, log);
    video.LoadAd(AdRequest::Builder().Build(), "video-unit");
    ASSERT_TRUE(RunUntil([&] { return video.IsLoaded(); }));
    video.Show();
    // This leaves 0.1 s of the 5.0 s video. CloseCurrent still closes it, and no reward is queued.
    net.Update(4.9);
    net.CloseCurrent();
    // With nothing showing this must have no effect. Were the closed video still counting, it
    // would pass its end here and pay out.
    net.Update(10.0);
    net.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "opening", "started", "closed"}));

    video.Show();  // already used up
    EXPECT_FALSE(net.IsCovering());
}

TEST_P(AdNetworkTest, InterstitialShowsOnlyOnceLoaded) {
    AdNetwork& net = Make();
    InterstitialAd ad(net, "interstitial-unit");
    std::vector<std::string> log;
    const Handles recorded = Record(ad, log);

    // Show is refused twice, first with no request made and then with one in flight. The empty log
    // after the Pump shows that a refusal queues no events either.
    ad.Show();
    EXPECT_FALSE(net.IsCovering());
    ad.LoadAd(AdRequest::Builder().Build());
    ad.Show();  // still loading
    EXPECT_FALSE(net.IsCovering());
    net.Pump();
    EXPECT_TRUE(log.empty());

    ASSERT_TRUE(RunUntil([&] { return ad.IsLoaded(); }));
    ad.Show();
    ASSERT_TRUE(net.IsCovering());
    EXPECT_EQ(net.Current()->kind, Showing::Kind::Interstitial);
    // Unlike a rewarded video, which has to reach its end first, an interstitial can be closed
    // from the moment it opens.
    EXPECT_TRUE(net.Current()->Closable());
    EXPECT_FALSE(ad.IsLoaded());
    net.Update(30.0);
    EXPECT_TRUE(net.IsCovering()) << "it covers until the player closes it";
    net.Pump();
    net.CloseCurrent();
    net.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "opening", "closed"}));

    // The earlier show used the ad up, so another needs a new LoadAd first.
    ad.Show();
    EXPECT_FALSE(net.IsCovering());
}

TEST_P(AdNetworkTest, DestroyedAndDeletedAdsHearNothingOfAnswersInFlight) {
    AdNetwork& net = Make();
    InterstitialAd destroyed(net, "a");
    int destroyedEvents = 0;
    // Both outcomes feed one counter, so an answer of either sort would be noticed.
    const Subscription destroyedLoaded = destroyed.OnAdLoaded.Subscribe([&] { ++destroyedEvents; });
    const Subscription destroyedFailed =
        destroyed.OnAdFailedToLoad.Subscribe([&](std::string) { ++destroyedEvents; });
    auto deletedInterstitial = std::make_unique<InterstitialAd>(net, "b");
    auto deletedBanner =
        std::make_unique<BannerView>(net, "c", AdSize::Banner(), AdPosition::Bottom);
    int deletedEvents = 0;
    const Subscription deletedInterstitialLoaded =
        deletedInterstitial->OnAdLoaded.Subscribe([&] { ++deletedEvents; });
    const Subscription deletedBannerLoaded =
        deletedBanner->OnAdLoaded.Subscribe([&] { ++deletedEvents; });

    const AdRequest request = AdRequest::Builder().Build();
    destroyed.LoadAd(request);
    deletedInterstitial->LoadAd(request);
    deletedBanner->LoadAd(request);
    // Asked last, answered last: once it has arrived, the others' answers have come and gone.
    AnyAd sentinel(net, Kind::RewardedVideo);
    sentinel.Load();

    // Destroying twice must be harmless. The destroyed ad lives on as an object, while the other
    // two are deleted outright with their subscriptions still held by this test.
    destroyed.Destroy();
    destroyed.Destroy();
    deletedInterstitial.reset();
    deletedBanner.reset();
    EXPECT_TRUE(destroyed.IsDestroyed());
    ASSERT_TRUE(RunUntil([&] { return sentinel.loaded > 0; }));
    EXPECT_EQ(destroyedEvents, 0);
    EXPECT_EQ(deletedEvents, 0);
    EXPECT_FALSE(destroyed.IsLoaded());
    EXPECT_TRUE(net.VisibleBanners().empty());

    destroyed.LoadAd(request);
    // Four is the three ads plus the sentinel, so the LoadAd just above added nothing.
    EXPECT_EQ(net.RequestCount(), 4u) << "a destroyed ad asks for nothing";
    destroyed.Show();
    EXPECT_FALSE(net.IsCovering());
}

TEST_P(AdNetworkTest, DestroyingTheShowingInterstitialUncoversWithoutEvents) {
    AdNetwork& net = Make();
    InterstitialAd ad(net, "interstitial-unit");
    std::vector<std::string> log;
    const Handles recorded = Record(ad, log);
    ad.LoadAd(AdRequest::Builder().Build());
    ASSERT_TRUE(RunUntil([&] { return ad.IsLoaded(); }));
    ad.Show();
    ASSERT_TRUE(net.IsCovering());
    // There has been no Pump since Show, so the opening event is still queued. Destroy has to drop
    // it as well as uncover the screen.
    ad.Destroy();
    EXPECT_FALSE(net.IsCovering());
    // Nothing is showing any more, so this must neither fail nor queue a closed event.
    net.CloseCurrent();
    net.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded"})) << "not even the queued opening";
}

TEST_P(AdNetworkTest, ReRequestingAfterEveryFailureCostsOneRequestPerLatency) {
    AdNetwork& net = Make(FillMode::NoFill);
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    int failures = 0;
    // What the game does: a failed video is asked for again straight away.
    const Subscription askAgain = video.OnAdFailedToLoad.Subscribe([&](std::string) {
        ++failures;
        // The ad must already count as answered when its failure handlers run. If it were still
        // loading, this call would be taken for a repeat and send nothing, and the chain would end
        // after one failure.
        video.LoadAd(AdRequest::Builder().Build(), "video-unit");
    });
    // At 10 ms a request, 0.3 real seconds has room for about 30 rounds without making the test
    // slow.
    const double span = Threaded() ? 0.3 : 60.0;
    Mark();
    video.LoadAd(AdRequest::Builder().Build(), "video-unit");
    while (SinceMark() < span) Frame();
    const double elapsed = SinceMark();

    // The first request goes out at time zero, hence the extra one in the bound below: 60 / 0.4 +
    // 1 allows about 151 on the manual clock.
    const double requests = static_cast<double>(net.RequestCount());
    EXPECT_EQ(net.RequestCount(), static_cast<std::uint64_t>(failures) + 1);
    // Each answer comes at least one latency after its request.
    EXPECT_LE(requests, elapsed / Latency() + 1.0);
    if (Threaded()) {
        // Far below the 30 or so that would fit, because a busy machine may wake the thread late.
        EXPECT_GE(requests, 3.0);
    } else {
        // A minute at 0.4 s: about 150, give or take the frame the answer lands on.
        EXPECT_GE(requests, 140.0);
    }
}

TEST_P(AdNetworkTest, AtZeroLatencyAReRequestWaitsForTheNextPump) {
    AdNetwork::Config config = MakeConfig(FillMode::NoFill);
    // Each answer is due as soon as it is asked for. A Pump that kept going until nothing was left
    // could then spin without end, as every failure here asks again.
    config.latency = 0.0;
    AdNetwork& net = Make(config);
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    int failures = 0;
    const Subscription askAgain = video.OnAdFailedToLoad.Subscribe([&](std::string) {
        ++failures;
        video.LoadAd(AdRequest::Builder().Build(), "video-unit");
    });
    video.LoadAd(AdRequest::Builder().Build(), "video-unit");
    for (int frame = 0; frame < 50; ++frame) {
        const int before = failures;
        Frame();
        // A frame may also see no failure, since the worker thread might not have answered yet.
        // That is why this is an upper bound and the check after the loop asks for at least one.
        EXPECT_LE(failures - before, 1) << "one Pump answered a request made inside it";
        EXPECT_EQ(net.RequestCount(), static_cast<std::uint64_t>(failures) + 1);
    }
    EXPECT_GE(failures, 1);
}

// One row of the visibility table: which calls are made before the load and after its answer, and
// whether the banner should then be drawn. It takes both a Show still in force and a filled ad.
struct BannerCase {
    const char* name;
    FillMode fill;
    bool showBeforeLoad;
    bool showAfterLoad;
    bool hideAfterLoad;
    bool visible;
};

TEST_P(AdNetworkTest, BannerIsVisibleOnlyWhenShownAndFilled) {
    const BannerCase cases[] = {
        {"shown before it filled", FillMode::Fill, true, false, false, true},
        {"shown after it filled", FillMode::Fill, false, true, false, true},
        {"never shown", FillMode::Fill, false, false, false, false},
        {"shown then hidden", FillMode::Fill, true, false, true, false},
        {"shown but no fill", FillMode::NoFill, true, false, false, false},
    };
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetwork& net = Make(c.fill);
        BannerView banner(net, "banner-unit", AdSize::Banner(), AdPosition::Bottom);
        EXPECT_EQ(banner.Size(), (AdSize{320, 50}));
        EXPECT_EQ(banner.Position(), AdPosition::Bottom);
        bool answered = false;
        // Either outcome ends the wait, because the no-fill row never hears OnAdLoaded.
        const Subscription loaded = banner.OnAdLoaded.Subscribe([&] { answered = true; });
        const Subscription failed =
            banner.OnAdFailedToLoad.Subscribe([&](std::string) { answered = true; });
        // Show before any ad has arrived is remembered, so the banner appears by itself once the
        // request fills.
        if (c.showBeforeLoad) banner.Show();
        banner.LoadAd(AdRequest::Builder().Build());
        EXPECT_FALSE(banner.IsVisible()) << "nothing to draw while loading";
        ASSERT_TRUE(RunUntil([&] { return answered; }));
        if (c.showAfterLoad) banner.Show();
        if (c.hideAfterLoad) banner.Hide();
        EXPECT_EQ(banner.IsVisible(), c.visible);
        const std::vector<const BannerView*> expected =
            c.visible ? std::vector<const BannerView*>{&banner} : std::vector<const BannerView*>{};
        // The network's draw list must agree with the banner's own IsVisible, including being
        // empty when it is hidden or unfilled.
        EXPECT_EQ(net.VisibleBanners(), expected);
    }
}

TEST_P(AdNetworkTest, TappingARewardedVideoLeavesTheApplicationOnce) {
    AdNetwork& net = Make();
    RewardBasedVideoAd& video = net.RewardBasedVideo();
    std::vector<std::string> log;
    const Handles recorded = Record(video, log);
    video.LoadAd(AdRequest::Builder().Build(), "video-unit");
    ASSERT_TRUE(RunUntil([&] { return video.IsLoaded(); }));
    video.Show();
    // Both taps come before any Pump, so the second must be ignored even though the first one's
    // event has not been delivered yet.
    net.ClickCurrent();
    net.ClickCurrent();
    // Leaving the application does not close the ad: it is still current and needs its own
    // CloseCurrent.
    EXPECT_TRUE(net.Current()->leftApplication);
    net.CloseCurrent();
    net.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "opening", "started", "leaving", "closed"}));
}

INSTANTIATE_TEST_SUITE_P(BothModes, AdNetworkTest, ::testing::Values(Mode::Manual, Mode::Threaded),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             // These become the suffixes of the test names. GoogleTest requires
                             // them to be unique and free of spaces and punctuation.
                             return info.param == Mode::Manual ? "Manual" : "Threaded";
                         });

}  // namespace
}  // namespace hw::ads
