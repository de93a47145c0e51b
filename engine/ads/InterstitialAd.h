// A full-screen ad shown between rounds; it covers the game until the player closes it.
#pragma once

#include <string>

#include "engine/ads/AdClient.h"
#include "engine/ads/AdRequest.h"
#include "engine/base/Event.h"

namespace hw::ads {

class InterstitialAd final : public AdClient {
  public:
    InterstitialAd(AdNetwork& network, std::string unitId);
    ~InterstitialAd();

    // Inherited: OnAdLoaded, OnAdFailedToLoad(std::string), IsLoaded(), IsLoading().
    void LoadAd(const AdRequest& request);
    // Only once loaded and while nothing else covers the screen; otherwise nothing happens.
    // Afterwards it is no longer loaded: each ad shows once.
    void Show();
    // From now on this ad loads nothing and fires nothing; answers still out are dropped and,
    // if it is on screen, it leaves the screen without a closed event. Safe to call twice.
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }

    Event<InterstitialAd> OnAdOpening;
    Event<InterstitialAd> OnAdClosed;

    const std::string& UnitId() const { return unitId_; }

  private:
    void OnNotice(const detail::Notice& notice) override;

    std::string unitId_;
};

}  // namespace hw::ads
