// Shared helpers for the ad network tests: build any kind of ad behind one face, and record
// what it tells the game.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/Ads.h"

namespace hw::ads::testing {

enum class Kind { Banner, Interstitial, RewardedVideo };
// Tests loop over this list, so a new Kind must be added here by hand to be covered.
inline constexpr Kind kAllKinds[] = {Kind::Banner, Kind::Interstitial, Kind::RewardedVideo};

inline const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Banner:
            return "banner";
        case Kind::Interstitial:
            return "interstitial";
        case Kind::RewardedVideo:
            return "rewarded video";
    }
    // Reached just for a value outside the enum. Leaving out a default case lets compilers warn
    // when a new Kind is not handled above.
    return "?";
}

// Any of the three ads, loaded the way the game loads it, with its load answers counted.
class AnyAd {
  public:
    AnyAd(AdNetwork& network, Kind kind) : kind_(kind) {
        switch (kind) {
            case Kind::Banner:
                banner_ = std::make_unique<BannerView>(network, "banner-unit", AdSize::Banner(),
                                                       AdPosition::Bottom);
                client_ = banner_.get();
                break;
            case Kind::Interstitial:
                interstitial_ = std::make_unique<InterstitialAd>(network, "interstitial-unit");
                client_ = interstitial_.get();
                break;
            case Kind::RewardedVideo:
                video_ = &network.RewardBasedVideo();
                client_ = video_;
                break;
        }
        loadedHeard_ = client_->OnAdLoaded.Subscribe([this] { ++loaded; });
        failedHeard_ = client_->OnAdFailedToLoad.Subscribe([this](std::string reason) {
            ++failed;
            lastReason = std::move(reason);
        });
    }

    // The LoadAd calls differ: the video takes its unit id with each load, the other two got
    // theirs in the constructor. That is why this switches on kind_ instead of going through
    // client_.
    void Load() {
        const AdRequest request = AdRequest::Builder().AddTestDevice("test-phone").Build();
        switch (kind_) {
            case Kind::Banner:
                banner_->LoadAd(request);
                break;
            case Kind::Interstitial:
                interstitial_->LoadAd(request);
                break;
            case Kind::RewardedVideo:
                video_->LoadAd(request, "video-unit");
                break;
        }
    }
    const AdClient& Client() const { return *client_; }

    // Counters rather than flags, so tests can notice a request that is answered twice.
    int loaded = 0;
    int failed = 0;
    std::string lastReason;

  private:
    Kind kind_;
    std::unique_ptr<BannerView> banner_;
    std::unique_ptr<InterstitialAd> interstitial_;
    RewardBasedVideoAd* video_ = nullptr;
    AdClient* client_ = nullptr;
    Subscription loadedHeard_;
    Subscription failedHeard_;
};

// Writes every event of a full-screen ad into one log, as the game would see them, for as
// long as the caller keeps the handles.
using Handles = std::vector<Subscription>;

// What both full-screen ads tell.
template <class Ad>
[[nodiscard]] Handles RecordShowing(Ad& ad, std::vector<std::string>& log) {
    Handles h;
    h.push_back(ad.OnAdLoaded.Subscribe([&log] { log.push_back("loaded"); }));
    h.push_back(ad.OnAdFailedToLoad.Subscribe(
        [&log](std::string reason) { log.push_back("failed:" + reason); }));
    h.push_back(ad.OnAdOpening.Subscribe([&log] { log.push_back("opening"); }));
    h.push_back(ad.OnAdClosed.Subscribe([&log] { log.push_back("closed"); }));
    return h;
}

[[nodiscard]] inline Handles Record(InterstitialAd& ad, std::vector<std::string>& log) {
    return RecordShowing(ad, log);
}

[[nodiscard]] inline Handles Record(RewardBasedVideoAd& ad, std::vector<std::string>& log) {
    Handles h = RecordShowing(ad, log);
    h.push_back(ad.OnAdStarted.Subscribe([&log] { log.push_back("started"); }));
    h.push_back(ad.OnAdRewarded.Subscribe([&log](Reward reward) {
        log.push_back("rewarded:" + reward.type + ":" + std::to_string(reward.amount));
    }));
    h.push_back(ad.OnAdLeavingApplication.Subscribe([&log] { log.push_back("leaving"); }));
    return h;
}

}  // namespace hw::ads::testing
