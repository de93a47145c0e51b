#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/render/RenderTestWorld.h"

namespace hw {
namespace {

struct Rgb {
    int r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
    friend std::ostream& operator<<(std::ostream& o, Rgb c) {
        return o << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
    }
};
constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kWhite{255, 255, 255}, kSky{0x8f, 0xd3, 0xff};

Rgb PixelAt(Renderer& r, int x, int y) {
    SDL_Rect one{x, y, 1, 1};
    Uint32 p = 0;
    EXPECT_EQ(SDL_RenderReadPixels(r.Sdl(), &one, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
    return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Output pixel of a world point for a camera of size 3 at the origin.
struct Px {
    int x, y;
};

constexpr const char* kSkyCamera =
    R"({"name": "Camera", "components": [{"type": "Camera", "size": 3, "background": "#8fd3ff"}]})";

struct RendererTest : ::testing::Test {
    test::RenderWorld w;
    std::unique_ptr<Renderer> renderer;
    Renderer& Make(int width = 800, int height = 480) {
        renderer.reset();
        std::string error;
        renderer = Renderer::CreateOffscreen(w.world(), width, height, &error);
        EXPECT_NE(renderer, nullptr) << error;
        return *renderer;
    }
    void TearDown() override { renderer.reset(); }
    // Steps through the scene's opening frames, where what the first did not show is made ready.
    void StepThroughOpening(Renderer& r) {
        for (int f = 0; f < 120 && r.LeftToMakeReady() > 0; ++f) w.Step();
        EXPECT_EQ(r.LeftToMakeReady(), 0u);
    }
    static std::string Square(const char* name, const char* sprite, float x, float y, int order,
                              const char* extra = "") {
        std::ostringstream s;
        s << R"({"name": ")" << name << R"(", "position": [)" << x << ", " << y
          << R"(], "components": [{"type": "SpriteRenderer", "sprite": ")" << sprite
          << R"(", "order": )" << order << extra << "}]}";
        return s.str();
    }
};

TEST_F(RendererTest, SameSceneGivesTheSameBytesEveryTime) {
    ASSERT_TRUE(
        w.Load(std::string(kSkyCamera) + "," + Square("A", "sprites/red.svg", -2, 0, 0) + "," +
               Square("B", "sprites/blue.svg", -1.6f, 0.3f, 1, R"(, "color": "#ffffff80")") +
               R"(, {"name": "Arm", "position": [1, -1], "rotation": 33, "scale": [-1.5, 1],
                            "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5]}]})"));
    const auto a = w.Dir() / "a.png", b = w.Dir() / "b.png", c = w.Dir() / "c.png";
    std::string error;
    Make().Render(w.world());
    ASSERT_TRUE(renderer->SavePng(a.string(), &error)) << error;
    renderer->Render(w.world());  // drawn again from cached rasters
    ASSERT_TRUE(renderer->SavePng(b.string(), &error)) << error;
    Make().Render(w.world());  // a fresh renderer rasterises everything again
    ASSERT_TRUE(renderer->SavePng(c.string(), &error)) << error;
    const std::string first = ReadFile(a);
    ASSERT_GT(first.size(), 100u);
    EXPECT_EQ(first.substr(1, 3), "PNG");
    EXPECT_EQ(first, ReadFile(b));
    EXPECT_EQ(first, ReadFile(c));

    // And the picture is the scene: sky, the red square, the half-clear blue one over it.
    EXPECT_EQ(PixelAt(*renderer, 700, 50), kSky);
    EXPECT_EQ(PixelAt(*renderer, 400 - 2 * 80 - 30, 240), kRed);
    const Rgb mixed = PixelAt(*renderer, 400 - 2 * 80 + 20, 240 - 20);
    EXPECT_NEAR(mixed.r, 128, 3);
    EXPECT_EQ(mixed.g, 0);
    EXPECT_NEAR(mixed.b, 128, 3);
}

TEST_F(RendererTest, FillsAScreenOfAnyShapeWithTheFieldWholeInTheMiddle) {
    struct Case {
        int w, h;
        SDL_Rect field;  // where the 800 x 480 field lands, in output pixels
        float scale;     // output pixels per field pixel
        float canvasScale;
    } cases[] = {
        {800, 480, {0, 0, 800, 480}, 1, 1},
        {1000, 480, {100, 0, 800, 480}, 1, 1},
        {800, 600, {0, 60, 800, 480}, 1, 1},
        {1600, 1200, {0, 120, 1600, 960}, 2, 2},
        {844, 390, {97, 0, 650, 390}, 0.8125f, 0.8125f},
        // A small phone: the UI grows past the field's scale, to a fingertip.
        {640, 360, {20, 0, 600, 360}, 0.75f, 0.8f},
        {400, 400, {0, 80, 400, 240}, 0.5f, 400.0f / 780},
    };
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + "," +
                       // Beyond the right edge of the field what plays fades out: a
                       // unit beyond it, it is gone; a quarter of a unit, it shows faintly.
                       Square("Out", "sprites/green.svg", 6.1f, 0, 0) + "," +
                       Square("Near", "sprites/red.svg", 5.25f, 1.5f, 0) + "," +
                       Square("Corner", "sprites/red.svg", -4.5f, 2.5f, 0) + "," +
                       // Scenery in the field's bottom-right corner: it goes on past the
                       // field to the right (mirrored) and downwards (its bottom row).
                       Square("Scenery", "sprites/blue.svg", 4.5f, -2.5f, -1,
                              R"(, "backdrop": true, "carryDown": true)")));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Renderer& r = Make(c.w, c.h);
        const ScreenLayout& l = r.Layout();
        const SDL_Rect& f = c.field;
        const Rect fp = l.FieldInPixels();
        EXPECT_EQ(fp.x, float(f.x));
        EXPECT_EQ(fp.y, float(f.y));
        EXPECT_EQ(fp.w, float(f.w));
        EXPECT_EQ(fp.h, float(f.h));
        EXPECT_FLOAT_EQ(l.fieldScale, c.scale);
        EXPECT_FLOAT_EQ(r.PixelScale(), c.canvasScale);
        // The canvas is the whole screen: its top-left 100 x 100 is the output's.
        EXPECT_FLOAT_EQ(l.canvas.x, float(c.w) / c.canvasScale);
        EXPECT_FLOAT_EQ(l.canvas.y, float(c.h) / c.canvasScale);
        const SDL_FRect tl = r.ReferenceToPixels({0, l.canvas.y - 100, 100, 100});
        EXPECT_NEAR(tl.x, 0, 1e-3);
        EXPECT_NEAR(tl.y, 0, 1e-3);
        EXPECT_FLOAT_EQ(tl.w, 100 * c.canvasScale);
        // A press at the field's top-left corner is there on the field; one at the
        // screen's corner is beside it, never lost.
        const Vec2 corner = r.WindowToReference({float(f.x), float(f.y)});
        EXPECT_NEAR(corner.x, 0, 1e-3);
        EXPECT_NEAR(corner.y, 480, 1e-3);
        const Vec2 screen = r.WindowToReference({0, 0});
        EXPECT_NEAR(screen.x, -float(f.x) / c.scale, 1e-3);
        EXPECT_NEAR(screen.y, 480 + float(f.y) / c.scale, 1e-3);

        r.Render(w.world());
        // Rasterised at its size on this output, not scaled up from a smaller one.
        std::string error;
        Sprite* red = AssetTraits<Sprite>::Load(w.world(), "sprites/red.svg", error);
        const uint64_t rasters = r.RasterCount();
        const int side = static_cast<int>(80 * c.scale);
        ASSERT_NE(r.SpriteTexture(*red, side, side), nullptr);
        EXPECT_EQ(r.RasterCount(), rasters);
        // The red square at (-4.5, 2.5) fills the field's top-left corner.
        EXPECT_EQ(PixelAt(r, f.x + 2, f.y + 2), kRed);
        EXPECT_EQ(PixelAt(r, f.x + f.w / 2, f.y + f.h / 2), kSky);
        const int unit = side, half = side / 2;
        if (f.x > 0) {
            // No bars: the left margin is sky, the right one has the scenery's mirrored
            // copy by the field's bottom-right corner, none of the green square and the
            // red one faded.
            EXPECT_EQ(PixelAt(r, f.x / 2, c.h / 2), kSky);
            EXPECT_EQ(PixelAt(r, std::min(c.w - 1, f.x + f.w + half), f.y + f.h - half), kBlue);
            if (f.x + f.w + unit < c.w) {
                EXPECT_EQ(PixelAt(r, f.x + f.w + unit * 9 / 10, f.y + f.h / 2), kSky);
            }
            const Rgb faded = PixelAt(r, f.x + f.w + unit / 4, f.y + f.h / 2 - unit * 3 / 2);
            EXPECT_GT(faded.r, kSky.r);
            EXPECT_GT(faded.g, 20);
            EXPECT_LT(faded.g, 120);
        }
        if (f.y > 0) {
            // Below the field the scenery's bottom row carries on across the whole
            // width (the earth lies under all of the screen); above, nothing does.
            EXPECT_EQ(PixelAt(r, f.x + f.w - half, f.y + f.h + f.y / 2), kBlue);
            EXPECT_EQ(PixelAt(r, f.x + half, c.h - 1), kBlue);
            EXPECT_EQ(PixelAt(r, c.w / 2, f.y / 2), kSky);
        }
    }
}

TEST_F(RendererTest, DrawsByOrderThenCreationAndOnlyWhatIsSwitchedOn) {
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + "," + Square("Top", "sprites/red.svg", 0, 0, 5) +
                       "," + Square("Low", "sprites/blue.svg", 0, 0, 1) + "," +
                       Square("First", "sprites/red.svg", 2, 0, 0) + "," +
                       Square("Second", "sprites/green.svg", 2, 0, 0) + "," +
                       Square("Off", "sprites/white.svg", -2, 0, 9, R"(, "enabled": false)") + "," +
                       Square("Tint", "sprites/white.svg", -2, 2, 0, R"(, "color": "#0000ff")")));
    Renderer& r = Make();
    r.Render(w.world());
    EXPECT_EQ(PixelAt(r, 400, 240), kRed);
    EXPECT_EQ(PixelAt(r, 400 + 160, 240), kGreen);
    EXPECT_EQ(PixelAt(r, 400 - 160, 240), kSky);
    EXPECT_EQ(PixelAt(r, 400 - 160, 240 - 160), kBlue);

    // Order changes take effect at the next frame; switched-off things vanish.
    w.world().Find("Low")->GetComponent<SpriteRenderer>()->SetOrder(6);
    w.world().Find("Off")->GetComponent<SpriteRenderer>()->SetEnabled(true);
    w.world().Find("Second")->SetActive(false);
    r.Render(w.world());
    EXPECT_EQ(PixelAt(r, 400, 240), kBlue);
    EXPECT_EQ(PixelAt(r, 400 - 160, 240), kWhite);
    EXPECT_EQ(PixelAt(r, 400 + 160, 240), kRed);
}

TEST_F(RendererTest, RotatesAboutThePivotAndMirrorsWithNegativeScale) {
    // A 2 x 0.2 bar held at its left end, like an arm at the shoulder.
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + R"(,
        {"name": "Up", "rotation": 90, "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5]}]},
        {"name": "Left", "position": [0, -1], "scale": [-1, 1], "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5]}]})"));
    Renderer& r = Make();
    r.Render(w.world());
    EXPECT_EQ(PixelAt(r, 400, 240 - 120), kWhite);       // (0, 1.5): up the arm
    EXPECT_EQ(PixelAt(r, 400 + 120, 240), kSky);         // (1.5, 0): where it was before turning
    EXPECT_EQ(PixelAt(r, 400, 240 + 30), kSky);          // below the shoulder
    EXPECT_EQ(PixelAt(r, 400 - 120, 240 + 80), kWhite);  // (-1.5, -1): mirrored to the left
    EXPECT_EQ(PixelAt(r, 400 + 40, 240 + 80), kSky);
}

TEST_F(RendererTest, TurnedSpritesAreCopiedOncePerWholeDegreeAndDrawnWhereTheyTurn) {
    // The bar held at its left end, turned 30 degrees up, then tinted red.
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + R"(,
        {"name": "Arm", "rotation": 30, "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5]}]})"));
    Renderer& r = Make();
    Entity* arm = w.world().Find("Arm");
    const Px along{400 + 104, 240 - 60};  // (1.5 cos 30, 1.5 sin 30)
    r.Render(w.world());
    EXPECT_EQ(PixelAt(r, along.x, along.y), kWhite);
    EXPECT_EQ(PixelAt(r, 400 + 120, 240), kSky);  // where it lies unturned
    EXPECT_EQ(PixelAt(r, 400 - 104, 240 + 60), kSky);  // the other way round the pivot
    EXPECT_EQ(r.CachedTurnedCount(), 1u);
    const uint64_t rasters = r.RasterCount();
    for (float deg : {30.0f, 30.3f, 29.7f}) {
        arm->GetTransform().SetLocalRotation(deg);
        r.Render(w.world());
    }
    EXPECT_EQ(r.CachedTurnedCount(), 1u);  // one whole degree
    arm->GetTransform().SetLocalRotation(31);
    r.Render(w.world());
    EXPECT_EQ(r.CachedTurnedCount(), 2u);
    EXPECT_EQ(r.RasterCount(), rasters);  // turning never rasterises again
    EXPECT_EQ(PixelAt(r, along.x, along.y), kWhite);

    arm->GetComponent<SpriteRenderer>()->SetColor({1, 0, 0, 1});
    arm->GetTransform().SetLocalRotation(30);
    r.Render(w.world());
    EXPECT_EQ(PixelAt(r, along.x, along.y), kRed);
    EXPECT_EQ(PixelAt(r, 400 + 120, 240), kSky);
}

TEST_F(RendererTest, ASceneIsMadeReadyOverItsOpeningFramesSoTurningAndSwitchingOnCostNothing) {
    // Marked as turning: the arm held at its left end and a clone waiting switched
    // off. Not marked: a square.
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + R"(,
        {"name": "Arm", "components": [{"type": "SpriteRenderer", "sprite": "sprites/bar.svg", "pivot": [0, 0.5], "turns": true}]},
        {"name": "Parked", "active": false, "position": [-2, -2],
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/green.svg", "size": [0.5, 0.5], "turns": true}]},
        {"name": "Still", "position": [-2, 2], "components": [{"type": "SpriteRenderer", "sprite": "sprites/red.svg"}]})"));
    Renderer& r = Make();
    r.SetTurnedCacheLimits(4, std::size_t(1) << 30);
    r.Render(w.world());
    // The first frame makes ready what it shows (the arm and the square, unturned)
    // and leaves the rest to the frames after it, a few each: the parked clone, and
    // the arm's turned copies.
    EXPECT_EQ(r.RasterCount(), 2u);
    EXPECT_EQ(r.LastPreparation().turned, 0u);
    EXPECT_EQ(r.LastPreparation().later, 1u + 359);
    auto made = [&] { return r.RasterCount() + r.CachedTurnedCount(); };
    std::size_t before = made(), frames = 1;
    for (; frames < 120 && r.LeftToMakeReady() > 0; ++frames) {
        r.Render(w.world());
        EXPECT_GT(made(), before) << "frame " << frames;
        before = made();
    }
    EXPECT_LT(frames, 60u) << "the opening frames should be a second at most";
    const uint64_t rasters = r.RasterCount();
    EXPECT_EQ(rasters, 3u);  // the parked one too
    // Every whole degree but the straight one, of both marked sprites, none of the square.
    EXPECT_EQ(r.CachedTurnedCount(), 2u * 359);

    Entity* arm = w.world().Find("Arm");
    Entity* parked = w.world().Find("Parked");
    parked->SetActive(true);
    for (float deg = -180; deg <= 180; deg += 0.75f) {
        arm->GetTransform().SetLocalRotation(deg);
        parked->GetTransform().SetLocalRotation(-deg);
        r.Render(w.world());
    }
    EXPECT_EQ(r.RasterCount(), rasters);
    EXPECT_EQ(r.CachedTurnedCount(), 2u * 359);
    // What was made ready is drawn where it turns: 1.5 units out at 30 degrees up.
    arm->GetTransform().SetLocalRotation(30);
    r.Render(w.world());
    EXPECT_EQ(PixelAt(r, 400 + 104, 240 - 60), kWhite);
    EXPECT_EQ(PixelAt(r, 400 + 120, 240), kSky);
    EXPECT_EQ(PixelAt(r, 400 - 160, 240 + 160), kGreen);  // the parked one, shown

    // The square turns when drawn, one degree at a time, within the cache's limit of
    // four, which leaves out what the scene was made ready with.
    Entity* still = w.world().Find("Still");
    for (int deg = 1; deg <= 10; ++deg) {
        still->GetTransform().SetLocalRotation(static_cast<float>(deg));
        r.Render(w.world());
        EXPECT_EQ(r.CachedTurnedCount(), 2u * 359 + std::min(deg, 4)) << deg << " degrees";
    }
    EXPECT_EQ(PixelAt(r, 400 - 160, 240 - 160), kRed);
    for (int deg = 0; deg < 360; deg += 7) {
        arm->GetTransform().SetLocalRotation(static_cast<float>(deg));
        r.Render(w.world());
    }
    EXPECT_EQ(r.RasterCount(), rasters);
    EXPECT_EQ(r.CachedTurnedCount(), 2u * 359 + 4);
}

TEST_F(RendererTest, WhatAnAnimationCanShowIsMadeReadyToo) {
    // A turning arm whose animator shows red when idle, green and blue when firing.
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + R"(, {"name": "Arm", "components": [
        {"type": "SpriteRenderer", "sprite": "sprites/white.svg", "size": [0.4, 0.2], "turns": true},
        {"type": "Animator", "parameters": ["Attack"], "default": "Idle",
         "clips": [{"name": "Idle", "frames": ["sprites/red.svg"], "fps": 4, "loop": true},
                   {"name": "Attack", "frames": ["sprites/green.svg", "sprites/blue.svg"], "fps": 4, "loop": true}],
         "transitions": [{"from": "Idle", "to": "Attack", "when": {"Attack": true}},
                         {"from": "*", "to": "Idle", "when": {"Attack": false}}]}]})"));
    Renderer& r = Make();
    w.world().SetHeadless(false);
    w.Step();
    StepThroughOpening(r);
    // The idle clip put red on when the arm was switched on: white never shows.
    const uint64_t rasters = r.RasterCount();
    EXPECT_EQ(rasters, 3u);
    EXPECT_EQ(r.CachedTurnedCount(), 3u * 359);
    Entity* arm = w.world().Find("Arm");
    arm->GetComponent<Animator>()->SetBool(Animator::Id("Attack"), true);
    for (int f = 0; f < 60; ++f) {
        arm->GetTransform().SetLocalRotation(static_cast<float>(f * 7));
        w.Step();
    }
    EXPECT_EQ(r.RasterCount(), rasters);
    EXPECT_EQ(r.CachedTurnedCount(), 3u * 359);
    arm->GetTransform().SetLocalRotation(0);
    w.Step();
    const Rgb shown = PixelAt(r, 400, 240);
    EXPECT_TRUE(shown == kGreen || shown == kBlue) << shown;
}

TEST_F(RendererTest, ANewSceneIsMadeReadyAgainAndWhatTheLastOneKeptIsLetGo) {
    auto spinner = [](const char* sprite) {
        return std::string(kSkyCamera) + R"(, {"name": "S", "components": [{"type": "SpriteRenderer", "sprite": ")" +
               sprite + R"(", "size": [0.3, 0.3], "turns": true}]})";
    };
    ASSERT_TRUE(w.Load(spinner("sprites/red.svg")));
    Renderer& r = Make();
    r.SetTurnedCacheLimits(10, std::size_t(1) << 30);
    w.world().SetHeadless(false);
    w.Step(2);
    StepThroughOpening(r);
    EXPECT_EQ(r.CachedTurnedCount(), 359u);
    ASSERT_TRUE(w.Load(spinner("sprites/blue.svg")));
    w.Step(2);
    StepThroughOpening(r);
    // The red copies are back under the limit of ten, and the blue ones are all kept.
    EXPECT_EQ(r.CachedTurnedCount(), 359u + 10);
    const uint64_t rasters = r.RasterCount();
    Entity* s = w.world().Find("S");
    for (int deg = 0; deg < 360; deg += 5) {
        s->GetTransform().SetLocalRotation(static_cast<float>(deg));
        w.Step();
    }
    EXPECT_EQ(r.RasterCount(), rasters);
    EXPECT_EQ(r.CachedTurnedCount(), 359u + 10);
}

TEST_F(RendererTest, ACroppedSpriteShowsItsShareFromOneRasterAndASqueezedOneIsRedrawn) {
    // 2 x 0.2 units (160 x 16 px): red on the left half, blue on the right.
    w.Write("sprites/halves.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 20" width="200" height="20">)"
            R"(<rect x="0" y="0" width="100" height="20" fill="#ff0000"/>)"
            R"(<rect x="100" y="0" width="100" height="20" fill="#0000ff"/></svg>)");
    auto bar = [](const char* name, float y, float pivotX, bool crop) {
        std::ostringstream s;
        s << R"({"name": ")" << name << R"(", "position": [0, )" << y
          << R"(], "scale": [0.5, 1], "components": [{"type": "SpriteRenderer", )"
          << R"("sprite": "sprites/halves.svg", "pivot": [)" << pivotX << ", 0.5]"
          << (crop ? R"(, "cropX": true)" : "") << "}]}";
        return s.str();
    };
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + "," + bar("LeftCut", 1, 0, true) + "," +
                       bar("RightCut", 0, 1, true) + "," + bar("Squeezed", -1, 0, false)));
    Renderer& r = Make();
    r.Render(w.world());
    // Half shown: from the pivot 80 px, so 60 px out is still the near half's colour
    // when cut, and the far half's when squeezed.
    struct Case {
        const char* name;
        Px at;
        Rgb colour;
    } cases[] = {
        {"LeftCut", {400 + 60, 240 - 80}, kRed},   {"LeftCut", {400 + 90, 240 - 80}, kSky},
        {"RightCut", {400 - 60, 240}, kBlue},      {"RightCut", {400 - 20, 240}, kBlue},
        {"RightCut", {400 - 90, 240}, kSky},       {"Squeezed", {400 + 20, 240 + 80}, kRed},
        {"Squeezed", {400 + 60, 240 + 80}, kBlue}, {"Squeezed", {400 + 90, 240 + 80}, kSky},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelAt(r, c.at.x, c.at.y), c.colour) << c.name << " at " << c.at.x;

    // Other shares: the cut ones take their part of the raster they have, the
    // squeezed one is rasterised at each new width.
    const uint64_t rasters = r.RasterCount();
    for (float share : {0.3f, 0.8f, 0.55f}) {
        w.world().Find("LeftCut")->GetTransform().SetLocalScale({share, 1, 1});
        w.world().Find("RightCut")->GetTransform().SetLocalScale({share, 1, 1});
        r.Render(w.world());
    }
    EXPECT_EQ(r.RasterCount(), rasters);
    EXPECT_EQ(PixelAt(r, 400 + 60, 240 - 80), kRed);   // 0.55: 88 px, all red to 80
    EXPECT_EQ(PixelAt(r, 400 + 85, 240 - 80), kBlue);  // and 8 px of blue
    EXPECT_EQ(PixelAt(r, 400 + 90, 240 - 80), kSky);
    EXPECT_EQ(PixelAt(r, 400 - 85, 240), kRed);
    EXPECT_EQ(PixelAt(r, 400 - 90, 240), kSky);
    w.world().Find("Squeezed")->GetTransform().SetLocalScale({0.3f, 1, 1});
    r.Render(w.world());
    EXPECT_EQ(r.RasterCount(), rasters + 1);
}

TEST_F(RendererTest, RastersAreCachedPerSizeWithinTheirBounds) {
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + "," + Square("A", "sprites/red.svg", -2, 0, 0) +
                       "," + Square("B", "sprites/red.svg", 2, 0, 0)));
    Renderer& r = Make();
    r.Render(w.world());
    EXPECT_EQ(r.RasterCount(), 1u);  // two squares of one sprite at one size
    r.Render(w.world());
    EXPECT_EQ(r.RasterCount(), 1u);

    std::string error;
    Sprite* red = AssetTraits<Sprite>::Load(w.world(), "sprites/red.svg", error);
    ASSERT_NE(red, nullptr);
    SDL_Texture* t = r.SpriteTexture(*red, 30, 12);
    ASSERT_NE(t, nullptr);
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    EXPECT_EQ(tw, 30);  // exactly the size asked for, stretched
    EXPECT_EQ(th, 12);
    EXPECT_EQ(r.SpriteTexture(*red, 30, 12), t);
    EXPECT_EQ(r.SpriteTexture(*red, 0, 12), nullptr);

    // With room for two rasters, each new size pushes out the least recently used
    // one (never one the current frame uses).
    r.SetTextureCacheLimits(2, std::size_t(1) << 30);
    const uint64_t before = r.RasterCount();
    for (int size : {10, 11, 12, 10}) {
        r.Render(w.world());
        r.SpriteTexture(*red, size, size);
        EXPECT_LE(r.CachedTextureCount(), 2u);
    }
    // Each size once (10 twice), while the squares' raster, drawn every frame, stays.
    EXPECT_EQ(r.RasterCount() - before, 4u);
    // Not drawn for a frame, it is pushed out too, and made again when it is needed.
    for (const char* n : {"A", "B"}) w.world().Find(n)->SetActive(false);
    r.Render(w.world());
    r.SpriteTexture(*red, 20, 20);
    r.SpriteTexture(*red, 21, 21);
    for (const char* n : {"A", "B"}) w.world().Find(n)->SetActive(true);
    r.Render(w.world());
    EXPECT_EQ(r.RasterCount() - before, 7u);
    EXPECT_EQ(PixelAt(r, 400 - 160, 240), kRed);
}

TEST_F(RendererTest, WindowDrawsAtItsOutputSizeAndRerastersWhenResized) {
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + "," + Square("A", "sprites/red.svg", 0, 0, 0)));
    std::string error;
    renderer = Renderer::CreateWindowed(w.world(), 800, 480, false, &error);
    ASSERT_NE(renderer, nullptr) << error;
    Renderer& r = *renderer;
    ASSERT_NE(r.Window(), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(r.Window()), "Human Wall");
    EXPECT_EQ(w.world().Get<Renderer>(), &r);
    r.Render(w.world());
    EXPECT_EQ(r.RasterCount(), 1u);

    SDL_SetWindowSize(r.Window(), 1600, 960);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1600;
    e.window.data2 = 960;
    r.HandleEvent(e);
    r.Render(w.world());
    EXPECT_FLOAT_EQ(r.PixelScale(), 2);
    EXPECT_EQ(r.RasterCount(), 2u);
    const auto shot = w.Dir() / "window.png";
    ASSERT_TRUE(r.SavePng(shot.string(), &error)) << error;
    EXPECT_GT(ReadFile(shot).size(), 100u);
    EXPECT_EQ(PixelAt(r, 800, 480), kRed);
    EXPECT_EQ(PixelAt(r, 800 + 100, 480), kSky);
    renderer.reset();
    EXPECT_EQ(w.world().Get<Renderer>(), nullptr);
}

struct FillOverlay : OverlayDrawer {
    int layer;
    SDL_Color colour;
    Rect rect;
    std::function<void(Renderer&)> then;
    int draws = 0;
    FillOverlay(int l, SDL_Color c, Rect r) : layer(l), colour(c), rect(r) {}
    int OverlayLayer() const override { return layer; }
    void DrawOverlay(Renderer& r) override {
        ++draws;
        SDL_SetRenderDrawColor(r.Sdl(), colour.r, colour.g, colour.b, 255);
        const SDL_FRect d = r.ReferenceToPixels(rect);
        SDL_RenderFillRectF(r.Sdl(), &d);
        if (then) then(r);
    }
};

TEST_F(RendererTest, OverlaysDrawOverTheWorldByLayer) {
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + "," + Square("A", "sprites/red.svg", 0, 0, 100)));
    Renderer& r = Make(1000, 480);
    // The canvas covers the whole screen: the field starts 100 canvas pixels in.
    FillOverlay ads(1000, {0, 0, 255, 255}, {100 + 350, 190, 100, 100});
    FillOverlay ui(100, {0, 255, 0, 255}, {100 + 300, 140, 200, 200});
    FillOverlay late(50, {255, 255, 255, 255}, {100 + 0, 0, 50, 50});
    r.AddOverlay(&ads);
    r.AddOverlay(&ui);
    r.AddOverlay(&ui);
    r.Render(w.world());
    EXPECT_EQ(ui.draws, 1);
    EXPECT_EQ(PixelAt(r, 100 + 400, 240), kBlue);
    EXPECT_EQ(PixelAt(r, 100 + 320, 240), kGreen);
    EXPECT_EQ(PixelAt(r, 100 + 10, 470), kSky);

    // Changes made while drawing take effect at once for removals, next frame for additions.
    ui.then = [&](Renderer& rr) {
        rr.RemoveOverlay(&ads);
        rr.AddOverlay(&late);
    };
    r.Render(w.world());
    EXPECT_EQ(ads.draws, 1);
    EXPECT_EQ(late.draws, 0);
    ui.then = nullptr;
    r.Render(w.world());
    EXPECT_EQ(late.draws, 1);
    EXPECT_EQ(PixelAt(r, 100 + 10, 470), kWhite);
    EXPECT_EQ(PixelAt(r, 100 + 400, 240), kGreen);
    r.RemoveOverlay(&ui);
    r.RemoveOverlay(&late);
    r.Render(w.world());
    EXPECT_EQ(PixelAt(r, 100 + 400, 240), kRed);
}

TEST_F(RendererTest, FrameStepDrawsOnlyWhenNotHeadless) {
    ASSERT_TRUE(w.Load(std::string(kSkyCamera) + "," + Square("A", "sprites/red.svg", 0, 0, 0)));
    Renderer& r = Make();
    w.Step();
    EXPECT_EQ(PixelAt(r, 400, 240), kBlack);
    w.world().SetHeadless(false);
    w.Step();
    EXPECT_EQ(PixelAt(r, 400, 240), kRed);
}

}  // namespace
}  // namespace hw
