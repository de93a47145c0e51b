#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace hw {
namespace {

// A world drawn into an offscreen software target of w x h pixels.
struct Drawn {
    test::UiWorld w;
    std::unique_ptr<Renderer> renderer;
    int width, height;

    Drawn(int width_ = 800, int height_ = 480) : width(width_), height(height_) {
        w.core.files.Write("sprites/circle.svg",
                           R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200">)"
                           R"(<circle cx="100" cy="100" r="100" fill="#ffffff"/></svg>)");
        std::string error;
        renderer = Renderer::CreateOffscreen(w.world, width, height, &error);
        EXPECT_NE(renderer, nullptr) << error;
        w.world.SetHeadless(false);
    }
    bool Load(const std::string& entities) {
        bool ok = w.Load(entities);
        EXPECT_TRUE(ok) << w.Errors();
        return ok;
    }
    // The target's pixels after drawing one frame.
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> px(static_cast<std::size_t>(width * height));
        if (!renderer) return px;
        renderer->Draw(w.world);
        EXPECT_EQ(SDL_RenderReadPixels(renderer->Sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       px.data(), width * 4),
                  0)
            << SDL_GetError();
        return px;
    }
};

bool IsRed(uint32_t p) {
    return ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 60 && (p & 0xff) < 60;
}

std::string Disc(float fill, const char* method) {
    return std::string(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "CoolDown", "components": [{"type": "UIRect", "size": [200, 200]},
          {"type": "Image", "sprite": "sprites/circle.svg", "color": "#ff0000",
           "fillMethod": ")") +
           method + R"(", "fillAmount": )" + std::to_string(fill) + "}]}]}";
}

TEST(UiDraw, ARadialFillOfAQuarterCoversTheTopRightQuarterOfTheDisc) {
    Drawn full;
    ASSERT_TRUE(full.Load(Disc(1, "none")));
    long whole = 0;
    for (uint32_t p : full.Frame()) whole += IsRed(p);
    EXPECT_NEAR(static_cast<double>(whole), M_PI * 100 * 100, 0.03 * M_PI * 100 * 100);

    Drawn quarter;
    ASSERT_TRUE(quarter.Load(Disc(0.25f, "radial360")));
    std::vector<uint32_t> px = quarter.Frame();
    long inside = 0, elsewhere = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            if (!IsRed(px[static_cast<std::size_t>(y * 800 + x)])) continue;
            // The disc's centre is the screen's (400, 240); the first quarter
            // clockwise from the top is the upper right one (y runs down here).
            if (x >= 399 && y <= 241)
                ++inside;
            else
                ++elsewhere;
        }
    EXPECT_NEAR(static_cast<double>(inside) / static_cast<double>(whole), 0.25, 0.02);
    EXPECT_LT(elsewhere, 50);
}

TEST(UiDraw, AnEmptyRadialFillDrawsNothing) {
    Drawn d;
    ASSERT_TRUE(d.Load(Disc(0, "radial360")));
    long red = 0;
    for (uint32_t p : d.Frame()) red += IsRed(p);
    EXPECT_EQ(red, 0);
}

std::string ScoreLabel() {
    return R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Score", "components": [{"type": "UIRect", "size": [300, 120]},
          {"type": "Label", "text": "SCORE\n250", "fontSize": 30, "color": "#ff0000",
           "outline": 2}]}]})";
}

TEST(UiDraw, ImagesNotShownYetAndPressedButtonsAreRasterisedWhenTheSceneIsFirstDrawn) {
    Drawn d;
    // A board switched off, and a button whose picture shrinks while it is pressed.
    ASSERT_TRUE(d.Load(R"({"name": "HUD", "components": [{"type": "Canvas"}],
      "behaviours": {"Recorder": {}}, "children": [
        {"name": "Board", "active": false, "components": [{"type": "UIRect", "size": [300, 200]},
          {"type": "Image", "sprite": "sprites/circle.svg", "color": "#ff0000"}]},
        {"name": "Go", "components": [{"type": "UIRect", "position": [0, -180], "size": [84, 84]},
          {"type": "Button", "target": "..", "op": "Plain"}],
         "children": [{"name": "Icon", "components": [{"type": "UIRect", "size": [50, 50]},
          {"type": "Image", "sprite": "sprites/circle.svg"}]}]}]})"));
    Renderer& r = *d.renderer;
    d.Frame();
    const uint64_t rasters = r.RasterCount();
    // The board, and the icon at its own size and pressed.
    EXPECT_EQ(rasters, 3u);
    Button* go = d.w.world.Find("HUD/Go")->GetComponent<Button>();
    ASSERT_NE(go, nullptr);
    go->PointerDown(kMousePointer, {400, 60});
    d.w.world.Find("HUD/Board")->SetActive(true);
    std::vector<uint32_t> px = d.Frame();
    EXPECT_EQ(r.RasterCount(), rasters);
    EXPECT_TRUE(IsRed(px[240 * 800 + 400]));  // the board's disc, shown
}

TEST(UiDraw, LabelsOfABoardNotShownYetAreBuiltWhenTheSceneIsFirstDrawn) {
    Drawn d;
    // A board switched off with a text, and a text faded out to be faded in later.
    ASSERT_TRUE(d.Load(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Board", "active": false, "components": [{"type": "UIRect", "size": [300, 120]}],
         "children": [{"name": "Score", "components": [{"type": "UIRect", "size": [300, 120]},
          {"type": "Label", "text": "0", "fontSize": 30, "color": "#ff0000", "outline": 2}]}]},
        {"name": "Notice", "components": [{"type": "UIRect", "position": [0, -180], "size": [300, 60]},
          {"type": "Label", "text": "WAVE 2", "fontSize": 20, "color": "#ffffff00"}]}]})"));
    Label* score = d.w.world.Find("HUD/Board/Score")->GetComponent<Label>();
    Label* notice = d.w.world.Find("HUD/Notice")->GetComponent<Label>();
    ASSERT_NE(score, nullptr);
    ASSERT_NE(notice, nullptr);
    d.Frame();
    ASSERT_NE(score->Texture(), nullptr);
    ASSERT_NE(notice->Texture(), nullptr);
    SDL_Texture* built = score->Texture();
    EXPECT_EQ(score->TextureBuilds(), 1u);
    EXPECT_EQ(notice->TextureBuilds(), 1u);

    // Shown, faded in and given its number: the picture made ready is the one drawn,
    // refilled in the texture it already has.
    d.w.world.Find("HUD/Board")->SetActive(true);
    notice->SetColor({1, 1, 1, 1});
    std::vector<uint32_t> px = d.Frame();
    EXPECT_EQ(score->TextureBuilds(), 1u);
    EXPECT_EQ(notice->TextureBuilds(), 1u);
    long red = 0;
    for (uint32_t p : px) red += IsRed(p);
    EXPECT_GT(red, 50);
    score->SetText("40");
    d.Frame();
    EXPECT_EQ(score->TextureBuilds(), 2u);
    EXPECT_EQ(score->Texture(), built);
}

TEST(UiDraw, ALabelIsRenderedOnceUntilItsTextChanges) {
    Drawn d;
    ASSERT_TRUE(d.Load(ScoreLabel()));
    Label* label = d.w.world.Find("HUD/Score")->GetComponent<Label>();
    ASSERT_NE(label, nullptr);
    std::vector<uint32_t> px = d.Frame();
    ASSERT_NE(label->Texture(), nullptr)
        << (d.w.world.GetLog().Entries().empty() ? "" : d.w.world.GetLog().Entries()[0].text);
    long red = 0;
    for (uint32_t p : px) red += IsRed(p);
    EXPECT_GT(red, 200);
    int tw = 0, th = 0;
    SDL_QueryTexture(label->Texture(), nullptr, nullptr, &tw, &th);
    // Two lines of 30 px text.
    EXPECT_GT(th, 60);
    EXPECT_LT(th, 100);

    d.Frame();
    label->SetText("SCORE\n250");
    label->SetColor({1, 0, 0, 0.5f});  // a fade changes only the alpha
    d.Frame();
    EXPECT_EQ(label->TextureBuilds(), 1u);
    label->SetText("SCORE\n260");
    d.Frame();
    EXPECT_EQ(label->TextureBuilds(), 2u);
    label->SetColor({0, 1, 0, 1});
    d.Frame();
    EXPECT_EQ(label->TextureBuilds(), 3u);
}

// The battle's coin and score labels, showing these numbers.
std::string Hud(const std::string& coins, const std::string& score) {
    return R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Coins", "components": [{"type": "UIRect", "size": [200, 60]},
          {"type": "Label", "text": ")" +
           coins + R"(", "fontSize": 28, "align": "left", "color": "#ffc93c", "outline": 2}]},
        {"name": "Score", "components": [{"type": "UIRect", "position": [0, 150],
           "size": [300, 120]},
          {"type": "Label", "text": "SCORE\n)" +
           score + R"(", "fontSize": 24, "outline": 2, "shadow": [2, -2]}]}]})";
}

long Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    long n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n + static_cast<long>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(UiDraw, AWarmLabelShowsANewNumberInTheTextureItHas) {
    Drawn d;
    ASSERT_TRUE(d.Load(Hud("88888", "888888")));
    Label* coins = d.w.world.Find("HUD/Coins")->GetComponent<Label>();
    Label* score = d.w.world.Find("HUD/Score")->GetComponent<Label>();
    d.Frame();
    SDL_Texture* coinTexture = coins->Texture();
    SDL_Texture* scoreTexture = score->Texture();
    ASSERT_TRUE(coinTexture && scoreTexture);
    // A texture made again, even at the same address, would not carry these.
    int coinMark = 0, scoreMark = 0;
    SDL_SetTextureUserData(coinTexture, &coinMark);
    SDL_SetTextureUserData(scoreTexture, &scoreMark);

    uint32_t builds = coins->TextureBuilds();
    for (const char* n : {"1", "250", "12.5", "88888", "7", "40"}) {
        coins->SetText(n);
        score->SetText(std::string("SCORE\n") + n);
        std::vector<uint32_t> warm = d.Frame();
        EXPECT_EQ(coins->TextureBuilds(), ++builds);
        EXPECT_EQ(coins->Texture(), coinTexture) << n;
        EXPECT_EQ(SDL_GetTextureUserData(coins->Texture()), &coinMark) << n;
        EXPECT_EQ(score->Texture(), scoreTexture) << n;
        EXPECT_EQ(SDL_GetTextureUserData(score->Texture()), &scoreMark) << n;
        // Nothing of a longer number shows past the new one.
        Drawn fresh;
        ASSERT_TRUE(fresh.Load(Hud(n, n)));
        EXPECT_EQ(Differing(warm, fresh.Frame()), 0) << n;
    }

    // A number wider than any before gets a texture of its size.
    coins->SetText("1234567890");
    std::vector<uint32_t> wider = d.Frame();
    EXPECT_NE(SDL_GetTextureUserData(coins->Texture()), &coinMark);
    Drawn fresh;
    ASSERT_TRUE(fresh.Load(Hud("1234567890", "40")));
    EXPECT_EQ(Differing(wider, fresh.Frame()), 0);
}

TEST(UiDraw, LabelsAreRenderedAtTheOutputPixelSize) {
    Drawn small(800, 480), big(1600, 960);
    ASSERT_TRUE(small.Load(ScoreLabel()));
    ASSERT_TRUE(big.Load(ScoreLabel()));
    small.Frame();
    big.Frame();
    int sw = 0, sh = 0, bw = 0, bh = 0;
    SDL_Texture* s = small.w.world.Find("HUD/Score")->GetComponent<Label>()->Texture();
    SDL_Texture* b = big.w.world.Find("HUD/Score")->GetComponent<Label>()->Texture();
    ASSERT_TRUE(s && b);
    SDL_QueryTexture(s, nullptr, nullptr, &sw, &sh);
    SDL_QueryTexture(b, nullptr, nullptr, &bw, &bh);
    EXPECT_NEAR(static_cast<double>(bh) / sh, 2.0, 0.15);
    EXPECT_NEAR(static_cast<double>(bw) / sw, 2.0, 0.15);
}

}  // namespace
}  // namespace hw
