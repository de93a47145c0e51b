// How the local ad network looks in this game: the banner strip along the bottom, the
// full-screen interstitial with its close button, and the rewarded video with its countdown.
// Drawn over everything else, and it takes the pointer while an ad covers the game.
#pragma once

#include <string>

#include "engine/ads/AdsSystem.h"
#include "engine/base/Math.h"
#include "engine/render/Renderer.h"
#include "engine/ui/TextStamp.h"

namespace hw {
class Sprite;
class World;
namespace ads {
class AdNetwork;
class BannerView;
}  // namespace ads
}  // namespace hw

namespace game {

// The world's ad network, with this game's look: what the program and the tests
// install after the engine.
hw::ads::AdNetwork& InstallAdNetwork(hw::World& world, hw::ads::AdNetwork::Config config);

class AdOverlay : public hw::ads::AdPresenter {
  public:
    // With a world the ads are drawn with the game's sprites and fonts; without one, in plain
    // shapes of the same colours.
    explicit AdOverlay(hw::ads::AdNetwork& network);
    AdOverlay(hw::ads::AdNetwork& network, hw::World& world);
    ~AdOverlay() override;
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    void Draw(hw::Renderer& r) override;
    // A line the player must see whatever covers the game (progress that could not be
    // saved), across the top of the screen; empty for none.
    void SetNotice(std::string text) { notice_ = std::move(text); }
    const std::string& Notice() const { return notice_; }

    // A press while a full-screen ad covers the game, in reference pixels. A press on the close
    // button closes the ad (a video closed before its end pays nothing); true when it did.
    bool HandlePointerDown(hw::Vec2 referencePixels) override;

    // Where things are, in reference pixels (800 x 480, origin bottom-left).
    // In canvas pixels of the screen laid out as l: the close button in the safe
    // rect's top-right corner, a banner centred on the safe rect's top or bottom.
    static hw::Rect CloseButtonRect(const hw::ScreenLayout& l = {});
    static hw::Rect BannerRect(const hw::ads::BannerView& banner, const hw::ScreenLayout& l = {});

  private:
    void DrawBanner(hw::Renderer& r, const hw::ads::BannerView& banner);
    void DrawFullScreen(hw::Renderer& r);
    void DrawCloseButton(hw::Renderer& r, bool ready, const hw::ScreenLayout& l);
    void DrawCountdown(hw::Renderer& r, double remaining, double length,
                       const hw::ScreenLayout& l);
    void Caption(hw::Renderer& r, const char* text, hw::Color colour, hw::Vec2 ring);
    // The screen it is shown on (the 800 x 480 one without a world).
    const hw::ScreenLayout& Layout() const;
    bool DrawSprite(hw::Renderer& r, hw::Sprite* sprite, const hw::Rect& ref);
    // Draws text centred on a point, in reference pixels; nothing without a font.
    void DrawText(hw::Renderer& r, hw::TextStamp& stamp, const char* text, float sizeRef,
                  hw::Vec2 centre, hw::Color colour);
    hw::Sprite* LoadSprite(const char* path);

    hw::ads::AdNetwork& network_;
    hw::World* world_ = nullptr;
    hw::Sprite* bannerSprite_ = nullptr;
    hw::Sprite* fullSprite_ = nullptr;
    bool spritesTried_ = false;
    std::string notice_;
    hw::TextStamp noticeText_;
    hw::TextStamp bannerText_;
    hw::TextStamp tagText_;
    hw::TextStamp secondsText_;
    hw::TextStamp rewardText_;
};

}  // namespace game
