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
    // Builds the one ad that kind asks for and points client_ at it, so the handlers and Client()
    // work the same for all three. The network must outlive this object.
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
                // The network owns its rewarded video, so this is a borrowed pointer, while the
                // banner and interstitial are owned here.
                video_ = &network.RewardBasedVideo();
                client_ = video_;
                break;
        }
        // The handlers capture this, so the object must stay at the same address for as long as
        // the ad can still send events.
        client_->OnAdLoaded.Add([this] { ++loaded; });
        client_->OnAdFailedToLoad.Add([this](std::string reason) {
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
    // Not owning: refers to whichever of the three ads above was set up.
    AdClient* client_ = nullptr;
};

// Writes every event of a full-screen ad into one log, as the game would see them.
inline void Record(RewardBasedVideoAd& ad, std::vector<std::string>& log) {
    ad.OnAdLoaded.Add([&log] { log.push_back("loaded"); });
    ad.OnAdFailedToLoad.Add([&log](std::string reason) { log.push_back("failed:" + reason); });
    ad.OnAdOpening.Add([&log] { log.push_back("opening"); });
    ad.OnAdStarted.Add([&log] { log.push_back("started"); });
    ad.OnAdRewarded.Add([&log](Reward reward) {
        // std::to_string writes six decimals, so an amount of 1 is logged as "1.000000".
        log.push_back("rewarded:" + reward.type + ":" + std::to_string(reward.amount));
    });
    ad.OnAdClosed.Add([&log] { log.push_back("closed"); });
    ad.OnAdLeavingApplication.Add([&log] { log.push_back("leaving"); });
}

// Interstitials record no started, rewarded or leaving events. As in the overload above, the log
// is captured by reference and must outlive the ad's events.
inline void Record(InterstitialAd& ad, std::vector<std::string>& log) {
    ad.OnAdLoaded.Add([&log] { log.push_back("loaded"); });
    ad.OnAdFailedToLoad.Add([&log](std::string reason) { log.push_back("failed:" + reason); });
    ad.OnAdOpening.Add([&log] { log.push_back("opening"); });
    ad.OnAdClosed.Add([&log] { log.push_back("closed"); });
}

}  // namespace hw::ads::testing
