#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ads/Ads.h"
#include "engine/render/Renderer.h"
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

// The network's ads, loaded and ready to show.
struct Ads {
    explicit Ads(AdNetwork& net)
        : banner(net, "b", hw::ads::AdSize::Banner(), hw::ads::AdPosition::Bottom),
          interstitial(net, "i") {
        banner.LoadAd({});
        interstitial.LoadAd({});
        net.RewardBasedVideo().LoadAd({}, "v");
        net.RewardBasedVideo().OnAdRewarded.Add([this](hw::ads::Reward) { ++rewards; });
        net.Advance(0.2);
        net.Pump();
    }
    hw::ads::BannerView banner;
    hw::ads::InterstitialAd interstitial;
    int rewards = 0;
};

hw::Vec2 Centre(const hw::Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

TEST(AdOverlayTest, OnlyAPressOnTheCloseButtonClosesTheAd) {
    AdNetwork net(Manual());
    Ads ads(net);
    AdOverlay overlay(net);
    EXPECT_FALSE(overlay.HandlePointerDown(Centre(AdOverlay::CloseButtonRect())));

    ads.interstitial.Show();
    ASSERT_TRUE(net.IsCovering());
    EXPECT_FALSE(overlay.HandlePointerDown({400, 240}));
    EXPECT_FALSE(overlay.HandlePointerDown({790, 10}));
    EXPECT_TRUE(net.IsCovering());
    EXPECT_TRUE(overlay.HandlePointerDown(Centre(AdOverlay::CloseButtonRect())));
    EXPECT_FALSE(net.IsCovering());
}

TEST(AdOverlayTest, AVideoClosedBeforeItsEndPaysNothingAndOneWatchedToTheEndPays) {
    AdNetwork net(Manual());
    Ads ads(net);
    AdOverlay overlay(net);
    const hw::Vec2 close = Centre(AdOverlay::CloseButtonRect());

    net.RewardBasedVideo().Show();
    net.Update(3.9);
    EXPECT_TRUE(overlay.HandlePointerDown(close));
    net.Pump();
    EXPECT_EQ(ads.rewards, 0);

    net.RewardBasedVideo().LoadAd({}, "v");
    net.Advance(0.2);
    net.Pump();
    net.RewardBasedVideo().Show();
    net.Update(4.0);
    EXPECT_TRUE(overlay.HandlePointerDown(close));
    net.Pump();
    EXPECT_EQ(ads.rewards, 1);
}

TEST(AdOverlayTest, TheBannerSitsCentredOnTheBottomEdge) {
    AdNetwork net(Manual());
    Ads ads(net);
    const hw::Rect r = AdOverlay::BannerRect(ads.banner);
    EXPECT_FLOAT_EQ(r.x, 240);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.w, 320);
    EXPECT_FLOAT_EQ(r.h, 50);
}

// Draws into the software renderer and reads pixels back; the scene is empty, so whatever is
// not black was drawn by the overlay.
class AdOverlayDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        renderer = hw::Renderer::CreateOffscreen(g.world(), 800, 480, &error);
        ASSERT_NE(renderer, nullptr) << error;
        overlay = std::make_unique<AdOverlay>(net, g.world());
        renderer->AddOverlay(overlay.get());
    }
    void TearDown() override {
        if (renderer) renderer->RemoveOverlay(overlay.get());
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

    hw::test::GameWorld g;
    AdNetwork net{Manual()};
    Ads ads{net};
    std::unique_ptr<hw::Renderer> renderer;
    std::unique_ptr<AdOverlay> overlay;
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
    net.Update(3.9);
    EXPECT_FALSE(gold(At(x, y)));
    net.Update(1.0);
    EXPECT_TRUE(gold(At(x, y)));  // watched: the ring is full again
}

}  // namespace
}  // namespace game
