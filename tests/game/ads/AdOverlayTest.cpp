#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ads/Ads.h"
#include "engine/ads/AdsSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenLayout.h"
#include "engine/ui/UiRect.h"
#include "game/ads/AdOverlay.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using hw::ads::AdNetwork;

AdNetwork::Config Manual() {
    AdNetwork::Config c;
    c.threaded = false;
    c.latency = 0.1;
    c.videoLength = 4;
    return c;
}

// The network's ads, loaded and ready to show: the world runs its frames until the answers came.
struct Ads {
    Ads(hw::test::GameWorld& g, AdNetwork& net)
        : banner(net, "b", hw::ads::AdSize::Banner(), hw::ads::AdPosition::Bottom),
          interstitial(net, "i") {
        banner.LoadAd({});
        interstitial.LoadAd({});
        net.RewardBasedVideo().LoadAd({}, "v");
        rewarded =
            net.RewardBasedVideo().OnAdRewarded.Subscribe([this](hw::ads::Reward) { ++rewards; });
        g.RunFor(0.2f);
    }
    hw::ads::BannerView banner;
    hw::ads::InterstitialAd interstitial;
    int rewards = 0;
    hw::Subscription rewarded;
};

hw::Vec2 Centre(const hw::Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The program's ad network and overlay in a world with no scene; the world's one frame
// function runs the network, and presses go in through the same input as a player's.
struct AdOverlayTest : ::testing::Test {
    explicit AdOverlayTest(bool draw = false) : g(1, draw) {}
    AdOverlay& Overlay() {
        return *static_cast<AdOverlay*>(g.world().Get<hw::ads::AdsSystem>()->Presenter());
    }
    hw::test::GameWorld g;
    AdNetwork& net = g.InstallAds(Manual());
    Ads ads{g, net};
};

TEST_F(AdOverlayTest, OnlyAPressOnTheCloseButtonClosesTheAd) {
    AdOverlay& overlay = Overlay();
    EXPECT_FALSE(overlay.HandlePointerDown(Centre(AdOverlay::CloseButtonRect())));

    ads.interstitial.Show();
    ASSERT_TRUE(net.IsCovering());
    EXPECT_FALSE(overlay.HandlePointerDown({400, 240}));
    EXPECT_FALSE(overlay.HandlePointerDown({790, 10}));
    EXPECT_TRUE(net.IsCovering());
    EXPECT_TRUE(overlay.HandlePointerDown(Centre(AdOverlay::CloseButtonRect())));
    EXPECT_FALSE(net.IsCovering());
}

// A player's press while the ad covers goes to the overlay, never to the scene.
TEST_F(AdOverlayTest, PressesWhileAnAdCoversReachTheOverlayAndNotTheGame) {
    ads.interstitial.Show();
    g.Step();
    hw::Input& input = *g.world().Get<hw::Input>();
    EXPECT_TRUE(input.Blocked());
    const float before = g.Now();
    g.RunFor(0.5f);
    EXPECT_EQ(g.Now(), before);  // the game clock stands still under the ad
    g.PressAtScreen({400, 240});
    g.Step();
    EXPECT_TRUE(net.IsCovering());
    EXPECT_FALSE(input.Pressed());
    g.PressAtScreen(Centre(AdOverlay::CloseButtonRect()));
    EXPECT_FALSE(net.IsCovering());
    g.Step();
    EXPECT_FALSE(input.Blocked());
    EXPECT_FALSE(input.Pressed());  // the press that closed the ad never reached the scene
    g.Step();
    EXPECT_GT(g.Now(), before);
}

TEST_F(AdOverlayTest, AVideoClosedBeforeItsEndPaysNothingAndOneWatchedToTheEndPays) {
    AdOverlay& overlay = Overlay();
    const hw::Vec2 close = Centre(AdOverlay::CloseButtonRect());

    net.RewardBasedVideo().Show();
    g.RunFor(3.9f);
    EXPECT_TRUE(overlay.HandlePointerDown(close));
    g.Step();
    EXPECT_EQ(ads.rewards, 0);

    net.RewardBasedVideo().LoadAd({}, "v");
    g.RunFor(0.2f);
    net.RewardBasedVideo().Show();
    g.RunFor(4.1f);
    EXPECT_TRUE(overlay.HandlePointerDown(close));
    g.Step();
    EXPECT_EQ(ads.rewards, 1);
}

TEST_F(AdOverlayTest, TheBannerSitsCentredOnTheBottomEdge) {
    const hw::Rect r = AdOverlay::BannerRect(ads.banner);
    EXPECT_FLOAT_EQ(r.x, 240);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.w, 320);
    EXPECT_FLOAT_EQ(r.h, 50);
}

// On a phone held sideways with a notch the ads keep to the screen's safe rect: the
// banner centred on its bottom, the close button in its top-right corner, where a press
// through the pointer (in field pixels, beside the field) closes the ad.
TEST_F(AdOverlayTest, OnANotchedWideScreenTheAdsKeepToTheSafeRect) {
    hw::Screen screen(g.world());
    screen.SetLayout(hw::ScreenLayout::Make(2532, 1170, 3, {47, 0, 47, 21}));
    const hw::ScreenLayout& l = hw::ScreenLayout::Of(g.world());
    ASSERT_GT(l.safe.x, 0);
    const hw::Rect banner = AdOverlay::BannerRect(ads.banner, l);
    EXPECT_FLOAT_EQ(banner.x + banner.w / 2, l.safe.x + l.safe.w / 2);
    EXPECT_FLOAT_EQ(banner.y, l.safe.y);
    const hw::Rect close = AdOverlay::CloseButtonRect(l);
    EXPECT_LE(close.x + close.w, l.safe.x + l.safe.w);
    EXPECT_GT(close.x + close.w, l.safe.x + l.safe.w - 20);
    EXPECT_LE(close.y + close.h, l.safe.y + l.safe.h);
    EXPECT_GT(close.y + close.h, l.safe.y + l.safe.h - 20);
    // Where the close button was on the 800 x 480 screen is no longer it.
    EXPECT_FALSE(hw::RectContains(close, Centre(AdOverlay::CloseButtonRect())));

    ads.interstitial.Show();
    g.Step();
    const hw::Rect onField = l.CanvasToField(close);
    EXPECT_GT(onField.x + onField.w, 800);  // it reaches into the margin beside the field
    g.PressAtScreen(Centre(onField));
    EXPECT_FALSE(net.IsCovering());
}

// Draws into the software renderer and reads pixels back; the scene is empty, so whatever is
// not black was drawn by the overlay.
struct AdOverlayDrawTest : AdOverlayTest {
    AdOverlayDrawTest() : AdOverlayTest(true) {}
    void SetUp() override {
        renderer = g.GetRenderer();
        ASSERT_NE(renderer, nullptr);
    }
    // The pixel at reference (x, y), origin bottom-left.
    SDL_Color At(int x, int y) {
        renderer->Draw(g.world());
        SDL_Rect one{x, 479 - y, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer->Sdl(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return {static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                static_cast<Uint8>(pixel), 255};
    }
    static bool Black(SDL_Color c) { return c.r < 8 && c.g < 8 && c.b < 8; }

    hw::Renderer* renderer = nullptr;
};

TEST_F(AdOverlayDrawTest, AShownBannerIsDrawnAlongTheBottomAndNothingElse) {
    EXPECT_TRUE(Black(At(400, 25)));
    ads.banner.Show();
    EXPECT_FALSE(Black(At(400, 25)));
    EXPECT_FALSE(Black(At(245, 25)));
    EXPECT_TRUE(Black(At(230, 25)));
    EXPECT_TRUE(Black(At(400, 60)));
    EXPECT_TRUE(Black(At(400, 240)));
    ads.banner.Hide();
    EXPECT_TRUE(Black(At(400, 25)));
}

TEST_F(AdOverlayDrawTest, AFullScreenAdCoversTheScreenWithAWhiteCrossTopRight) {
    ads.interstitial.Show();
    EXPECT_FALSE(Black(At(400, 240)));
    EXPECT_FALSE(Black(At(20, 20)));
    const hw::Vec2 c = Centre(AdOverlay::CloseButtonRect());
    SDL_Color cross = At(static_cast<int>(c.x), static_cast<int>(c.y));
    EXPECT_GT(cross.r, 200);
    EXPECT_GT(cross.g, 200);
    EXPECT_GT(cross.b, 200);
}

TEST_F(AdOverlayDrawTest, TheVideoCountdownRingEmptiesAsTheVideoRuns) {
    net.RewardBasedVideo().Show();
    ASSERT_TRUE(net.IsCovering());
    // The ring starts at the top and runs clockwise: a point just right of the top is gold
    // while most of the video is left, and back to the dark track near the end.
    auto gold = [](SDL_Color p) { return p.r > 200 && p.g > 150 && p.b < 120; };
    const int x = 400 + 20, y = 240 + 16 + 49;
    EXPECT_TRUE(gold(At(x, y)));
    g.RunFor(3.9f);
    EXPECT_FALSE(gold(At(x, y)));
    g.RunFor(1.0f);
    EXPECT_TRUE(gold(At(x, y)));  // watched: the ring is full again
}

}  // namespace
}  // namespace game
