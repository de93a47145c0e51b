// The network's one rewarded video: load it, show it, and the player earns a reward for
// watching it to the end. Get it from AdNetwork::RewardBasedVideo().
#pragma once

#include <string>

#include "engine/ads/AdClient.h"
#include "engine/ads/AdRequest.h"
#include "engine/ads/AdTypes.h"
#include "engine/base/Event.h"

namespace hw::ads {

class RewardBasedVideoAd final : public AdClient {
  public:
    void LoadAd(const AdRequest& request, std::string unitId);
    // Opens the video over the whole screen, once it has loaded and nothing else is showing.
    // Afterwards it is no longer loaded: each video plays once.
    void Show();

    // Inherited: OnAdLoaded, OnAdFailedToLoad(std::string), IsLoaded(), IsLoading().
    Event<RewardBasedVideoAd> OnAdOpening;
    Event<RewardBasedVideoAd> OnAdStarted;
    Event<RewardBasedVideoAd, const Reward&> OnAdRewarded;
    Event<RewardBasedVideoAd> OnAdClosed;
    Event<RewardBasedVideoAd> OnAdLeavingApplication;

    const std::string& UnitId() const { return unitId_; }

  private:
    friend class AdNetwork;
    explicit RewardBasedVideoAd(AdNetwork& network) : AdClient(network) {}
    void OnNotice(const detail::Notice& notice) override;

    std::string unitId_;
};

}  // namespace hw::ads
