#include "game/ads/ads.h"

#include <algorithm>
#include <cctype>

#include "engine/ads/Ads.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/Constants.h"
#include "game/ads/RewardTaker.h"

namespace game {

namespace {

bool IsHexDigits(const std::string& s, std::size_t count) {
    return s.size() == count && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

void RequireUnitId(Fields& f, const char* name, std::string& id) {
    f(name, id, Required());
    if (id.empty()) f.Error(name, "expected an ad unit id, got an empty string");
}

}  // namespace

// The test handset of the team; ads requested for it are always test ads.
ads::ads() : testDeviceId("5D0E8A7C3B1F46E29A84C0D7F3B6E125") {}

ads::~ads() = default;

void ads::Describe(Fields& f) {
    RequireUnitId(f, "BannerId", BannerId);
    RequireUnitId(f, "InterstitialId", InterstitialId);
    RequireUnitId(f, "RewardID", RewardID);
    f("showInterstitialEveryXGameover", showInterstitialEveryXGameover, Range(-1000000, 1000000));
    f("RewardedVideo", RewardedVideo, Range(0, 1000000));
    f("testDeviceId", testDeviceId);
    if (!IsHexDigits(testDeviceId, 32))
        f.Error("testDeviceId", "expected 32 hexadecimal digits, got \"" + testDeviceId + "\"");
}

namespace {
struct GameoverCount {
    int value = 0;
};
}  // namespace

int& ads::GameoverCounter(hw::World& world) {
    return world.Make<GameoverCount>().value;
}

// ---------------------------------------------------------------- first frame

void ads::OnFirstFrame() {
    if (showInterstitialEveryXGameover == 0) showInterstitialEveryXGameover = 1;
    // The menu scene brings a new ads entity each time the player comes back from a battle; the
    // one that survived from the first scene stays the only one. Removal waits for the end of
    // the frame, so two new ones of the same scene both count each other: the first to get here
    // stays.
    // The world's ads behaviour (GetWorld().Get<ads>()) is the one that stayed.
    ads* const kept = GetWorld().Get<ads>();
    if (GetWorld().FindBehaviours<ads>().size() > 1 && kept && kept != this) {
        GetWorld().Destroy(&GetEntity());
        return;
    }
    GetWorld().Set<ads>(this);
    network = GetWorld().Get<hw::ads::AdNetwork>();
    RequestBanner();
    RequestInterstitial();
    InitRewardedVideo();
    RequestRewardBasedVideo();
    GetWorld().DontDestroyOnLoad(&GetEntity());
}

void ads::OnRemoved() {
    videoHandles.clear();
    shownClosed.Release();
    if (GetWorld().Get<ads>() == this) GetWorld().Set<ads>(nullptr);
}

void ads::RequestBanner() {
    if (!network) return;
    bannerView = std::make_unique<hw::ads::BannerView>(
        *network, BannerId, hw::ads::AdSize::Banner(), hw::ads::AdPosition::Bottom);
    bannerView->LoadAd(hw::ads::AdRequest());
}

void ads::RequestInterstitial() {
    if (!network) return;
    if (interstitial) interstitial->Destroy();
    interstitial = std::make_unique<hw::ads::InterstitialAd>(*network, InterstitialId);
    interstitial->LoadAd(hw::ads::AdRequest());
}

void ads::InitRewardedVideo() {
    if (!network) return;
    rewardBasedVideo = &network->RewardBasedVideo();
    // Handlers run inside the network's Pump, on the main thread at the start of a frame.
    auto handle = [this](auto& event, void (ads::*handler)()) {
        videoHandles.push_back(event.Subscribe([this, handler](auto&&...) { (this->*handler)(); }));
    };
    videoHandles.clear();
    handle(rewardBasedVideo->OnAdLoaded, &ads::HandleRewardBasedVideoLoaded);
    handle(rewardBasedVideo->OnAdFailedToLoad, &ads::HandleRewardBasedVideoFailedToLoad);
    handle(rewardBasedVideo->OnAdOpening, &ads::HandleRewardBasedVideoOpened);
    handle(rewardBasedVideo->OnAdStarted, &ads::HandleRewardBasedVideoStarted);
    // The amount the network reports is not ours to pay: the credit is RewardedVideo coins.
    handle(rewardBasedVideo->OnAdRewarded, &ads::HandleRewardBasedVideoRewarded);
    handle(rewardBasedVideo->OnAdClosed, &ads::HandleRewardBasedVideoClosed);
    handle(rewardBasedVideo->OnAdLeavingApplication, &ads::HandleRewardBasedVideoLeftApplication);
}

hw::ads::AdRequest ads::CreateAdRequest() {
    return hw::ads::AdRequest::Builder()
        .AddTestDevice(hw::ads::AdRequest::kTestDeviceSimulator)
        .AddTestDevice(testDeviceId)
        .AddKeyword("game")
        .TagForChildDirectedTreatment(false)
        .AddExtra("color_bg", "9B30FF")
        .Build();
}

void ads::RequestRewardBasedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(CreateAdRequest(), RewardID);
}

// ---------------------------------------------------------------- interstitial

void ads::OnFrame() {
    // A duplicate that is about to go does not touch the shared counter.
    if (GetWorld().Get<ads>() != this) return;
    int& gameovers = GameoverCounter(GetWorld());
    if (gameovers == showInterstitialEveryXGameover) {
        showAds();
        gameovers = 0;
    }
}

void ads::showAds() {
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        // A shown ad is no longer loaded; one that could not open (another ad covers the
        // screen) is simply replaced below.
        if (!interstitial->IsLoaded()) {
            // It stays alive until the player closes it; its handle goes then.
            shownInterstitial = std::move(interstitial);
            // Destroying the ad from its own closed event is allowed: the raise stops there.
            shownClosed =
                shownInterstitial->OnAdClosed.Subscribe([this] { shownInterstitial.reset(); });
        }
    }
    RequestInterstitial();
}

// ---------------------------------------------------------------- banner

void ads::ShowBannerAds() {
    if (bannerView) bannerView->Show();
}

void ads::HideBannerAds() {
    if (bannerView) bannerView->Hide();
}

// ---------------------------------------------------------------- rewarded video

void ads::ShowRewardBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
        return;
    }
    GetWorld().GetLog().Info("Reward based video ad is not ready yet");
}

void ads::HandleRewardBasedVideoLoaded() {}

void ads::HandleRewardBasedVideoFailedToLoad() {
    RequestRewardBasedVideo();
}

void ads::HandleRewardBasedVideoOpened() {}

void ads::HandleRewardBasedVideoStarted() {}

// Videos start from the menu, but the player may have left it while the reward was on its way:
// the coins then go straight into the saved game.
void ads::HandleRewardBasedVideoRewarded() {
    if (RewardTaker* menu = GetWorld().Get<RewardTaker>()) {
        menu->ClaimReward(RewardedVideo);
        return;
    }
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    prefs.SetFloat(Constants::COIN,
                   prefs.GetFloat(Constants::COIN, 0) + static_cast<float>(RewardedVideo));
}

void ads::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
}

void ads::HandleRewardBasedVideoLeftApplication() {}

}  // namespace game
