// The one advertising behaviour: banner, interstitial and rewarded video through
// the ad network. It lives on an entity of the first scene and survives scene loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Subscription.h"
#include "game/core/Common.h"

namespace hw {
class World;
}

namespace hw::ads {
class AdNetwork;
class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;
class AdRequest;
}  // namespace hw::ads

namespace game {

class ads : public Behaviour {
  public:
    ads();
    ~ads() override;
    void Describe(Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnRemoved() override;

    void ShowBannerAds();
    void HideBannerAds();
    void ShowRewardBasedVideo();
    void RequestRewardBasedVideo();
    void showAds();

    // Ended battles since the last interstitial attempt; the HUD adds one per result
    // board. The world keeps it across scene loads, with or without an ads behaviour.
    static int& GameoverCounter(hw::World& world);

  private:
    void RequestBanner();
    void RequestInterstitial();
    void InitRewardedVideo();
    hw::ads::AdRequest CreateAdRequest();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad();
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    std::string BannerId;
    std::string InterstitialId;
    std::string RewardID;
    int showInterstitialEveryXGameover = 0;
    int RewardedVideo = 0;
    std::string testDeviceId;
    std::unique_ptr<hw::ads::InterstitialAd> interstitial;
    // The interstitial on screen: destroying its handle would take it off the screen, so it
    // is kept until the player closes it.
    std::unique_ptr<hw::ads::InterstitialAd> shownInterstitial;
    std::unique_ptr<hw::ads::BannerView> bannerView;
    hw::ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    hw::ads::AdNetwork* network = nullptr;
    // The network's rewarded video outlives this behaviour: what it tells us stops reaching
    // us when the behaviour is removed.
    std::vector<hw::Subscription> videoHandles;
    hw::Subscription shownClosed;
};

}  // namespace game
