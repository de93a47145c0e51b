// Our local ad network. It answers ad loads after a delay with a fill or a no-fill, keeps the
// full-screen ad that is showing, and hands every event to the game from Pump on the main
// thread. Answers come from one worker thread (threaded mode) or from Advance (manual mode,
// for tests); either way nothing is delivered inside the call that caused it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/ads/AdClient.h"
#include "engine/ads/AdRequest.h"
#include "engine/ads/AdTypes.h"
#include "engine/ads/RewardBasedVideoAd.h"

namespace hw::ads {

class BannerView;
class InterstitialAd;

// The full-screen ad covering the game right now, for the drawing and input code.
struct Showing {
    enum class Kind { Interstitial, RewardedVideo };

    Kind kind = Kind::Interstitial;
    std::string unitId;
    double elapsed = 0.0;      // real seconds since it opened (a video stops at its length)
    double videoLength = 0.0;  // 0 for an interstitial
    bool rewarded = false;     // the reward has been queued for this video
    bool leftApplication = false;

    // A video shows its close button once watched; an interstitial can be closed at once.
    bool Closable() const { return kind == Kind::Interstitial || rewarded; }
    double Remaining() const { return videoLength > elapsed ? videoLength - elapsed : 0.0; }
};

class AdNetwork {
  public:
    enum class FillMode { Fill, NoFill, Slow };

    struct Config {
        FillMode fill = FillMode::Fill;
        double latency = 0.4;      // seconds from a load to its answer
        double slowLatency = 6.0;  // the same, in Slow mode (which still fills)
        double videoLength = 5.0;  // seconds a rewarded video must play to pay out
        bool threaded = true;      // false: no threads, the clock moves only by Advance
        Reward reward{"coins", 1};
    };

    // "fill", "nofill" or "slow", in any letter case.
    static std::optional<FillMode> ParseFillMode(std::string_view text);
    static std::string_view FillModeName(FillMode mode);

    AdNetwork();
    explicit AdNetwork(Config config);
    // Joins the worker. Ads still alive afterwards go quiet instead of touching a dead network.
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // Called by the main loop at the start of each frame: delivers every event queued so far,
    // in the order the network produced them. Events that handlers cause (a re-request, a
    // Show) wait for the next Pump, so one Pump always ends.
    void Pump();
    // Manual mode only: moves the network's clock and produces the answers now due. Does
    // nothing in threaded mode, where real time drives the worker.
    void Advance(double seconds);

    RewardBasedVideoAd& RewardBasedVideo() { return *rewardBasedVideo_; }

    // What covers the screen, or null. While covering, the game's scene gets no input and its
    // clock stands still.
    const Showing* Current() const { return showing_ ? &*showing_ : nullptr; }
    bool IsCovering() const { return showing_.has_value(); }
    // Runs the showing ad's clock by real time; a video that reaches its length queues its
    // reward (once) and becomes closable.
    void Update(double realSeconds);
    // The player closed the full-screen ad. A video closed before its end pays nothing.
    void CloseCurrent();
    // The player tapped the full-screen ad and is leaving the game for the advertiser.
    void ClickCurrent();

    // Banners that should be drawn now (shown and filled), oldest first.
    std::vector<const BannerView*> VisibleBanners() const;

    const Config& GetConfig() const { return config_; }
    bool IsThreaded() const { return config_.threaded; }
    // Applies to requests made from now on.
    void SetFillMode(FillMode mode) { config_.fill = mode; }
    // Load requests that actually went out, and the most recent one.
    std::uint64_t RequestCount() const { return requestCount_; }
    const AdRequest* LastRequest() const { return lastRequest_ ? &*lastRequest_ : nullptr; }
    const std::string& LastUnitId() const { return lastUnitId_; }

  private:
    friend class AdClient;
    friend class BannerView;
    friend class InterstitialAd;
    friend class RewardBasedVideoAd;

    struct Pending {
        double due = 0.0;
        std::uint64_t seq = 0;
        detail::Notice answer;
    };
    struct DueLater {
        bool operator()(const Pending& a, const Pending& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };

    std::uint64_t Register(AdClient* client);
    void Unregister(std::uint64_t id);
    void AddBanner(BannerView* banner);
    void RemoveBanner(const BannerView* banner);
    void SendRequest(std::uint64_t target, const AdRequest& request, std::string unitId);
    // Opens a full-screen ad for target unless one is already showing.
    bool BeginShowing(std::uint64_t target, Showing::Kind kind, std::string unitId);
    // Takes target's ad off the screen without any event (it was destroyed).
    void DropShowing(std::uint64_t target);
    void Post(std::uint64_t target, detail::NoticeKind kind, Reward reward = {});
    double Now() const;
    void RunWorker();

    Config config_;
    std::chrono::steady_clock::time_point start_;
    double manualNow_ = 0.0;

    // Main thread only.
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, AdClient*> clients_;
    std::vector<BannerView*> banners_;
    std::optional<Showing> showing_;
    std::uint64_t showingTarget_ = 0;
    bool pumping_ = false;
    std::uint64_t requestCount_ = 0;
    std::optional<AdRequest> lastRequest_;
    std::string lastUnitId_;
    std::unique_ptr<RewardBasedVideoAd> rewardBasedVideo_;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Pending, std::vector<Pending>, DueLater> pending_;
    std::deque<detail::Notice> events_;
    std::uint64_t nextSeq_ = 0;
    bool stop_ = false;

    std::thread worker_;
};

}  // namespace hw::ads
