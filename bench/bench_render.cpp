// CPU cost of drawing one battle-sized frame on SDL's software renderer
// (offscreen 800 x 480): 1,000 sprites of the game's own art, some of them
// turned, under 20 cached text labels. Rasters are warm, as they are after the
// first frames of a battle. Also the visibility check over the same sprites,
// and the bare SDL2 loop's frame (../shared/peers/sdl-sprites) drawn through
// the engine, to be read against that loop measured in the same run.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/VisibilitySystem.h"
#include "engine/scene/World.h"

#include "tests/support/AllocCounter.h"

namespace {

constexpr int kSprites = 1000;
constexpr int kLabels = 20;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// What a heavy battle shows: enemies and their arms, bullets, coins, effects.
constexpr const char* kArt[] = {
    "sprites/enemy_rifleman.svg", "sprites/enemy_rifleman_arm.svg", "sprites/enemy_gunner.svg",
    "sprites/enemy_brute.svg",    "sprites/enemy_drone.svg",        "sprites/bullet_human.svg",
    "sprites/bullet_enemy.svg",   "sprites/bullet_human.svg",       "sprites/coin.svg",
    "sprites/fx_hit_2.svg",       "sprites/fx_explosion_4.svg",     "sprites/hpbar_frame.svg",
    "sprites/hpbar_fill.svg",     "sprites/enemy_para.svg",
};

// Text labels as the HUD has them: each rendered once to a texture, then drawn.
class Labels : public hw::OverlayDrawer {
  public:
    explicit Labels(SDL_Renderer* sdl) {
        if (TTF_Init() != 0) return;
        TTF_Font* font = TTF_OpenFont(kFont, 22);
        if (!font) return;
        for (int i = 0; i < kLabels; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "Score %d", 1000 + i * 137);
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, {255, 255, 255, 255});
            if (!s) continue;
            textures_.push_back({SDL_CreateTextureFromSurface(sdl, s), s->w, s->h});
            SDL_FreeSurface(s);
        }
        TTF_CloseFont(font);
    }
    ~Labels() override {
        for (auto& t : textures_) SDL_DestroyTexture(t.texture);
        TTF_Quit();
    }
    bool Ready() const { return textures_.size() == kLabels; }
    int OverlayLayer() const override { return 100; }
    void DrawOverlay(hw::Renderer& r) override {
        for (std::size_t i = 0; i < textures_.size(); ++i) {
            const Text& t = textures_[i];
            const float x = 20.0f + static_cast<float>(i % 4) * 190;
            const float y = 440.0f - static_cast<float>(i / 4) * 40;
            const SDL_FRect d = r.ReferenceToPixels({x, y, static_cast<float>(t.w) / r.PixelScale(),
                                                     static_cast<float>(t.h) / r.PixelScale()});
            SDL_RenderCopyF(r.Sdl(), t.texture, nullptr, &d);
        }
    }

  private:
    struct Text {
        SDL_Texture* texture;
        int w, h;
    };
    std::vector<Text> textures_;
};

struct Scene {
    hw::AssetStore assets{{HW_SOURCE_ASSETS}};
    hw::World world{assets};
    std::string error;

    // Fills the view with the battle's sprites from a fixed seed.
    bool Build(int turnedPercent) {
        world.GetLog().SetEcho(false);
        hw::Entity* cam = world.NewEntity("Camera");
        cam->Add<hw::Camera>();
        std::vector<hw::Entity*> roots{cam};
        for (const char* bg : {"sprites/bg_sky.svg", "sprites/bg_ground.svg"}) {
            hw::Sprite* s = hw::AssetTraits<hw::Sprite>::Load(world, bg, error);
            if (!s) return false;
            hw::Entity* e = world.NewEntity(bg);
            e->GetTransform().SetLocalPosition({0, bg[8] == 'g' ? -2.3f : 0, 0});
            e->Add<hw::SpriteRenderer>().SetSprite(s);
            e->GetComponent<hw::SpriteRenderer>()->SetOrder(-100);
            roots.push_back(e);
        }
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = static_cast<int>(roots.size()) - 1; i < kSprites; ++i) {
            const char* path = kArt[static_cast<std::size_t>(i) % std::size(kArt)];
            hw::Sprite* s = hw::AssetTraits<hw::Sprite>::Load(world, path, error);
            if (!s) return false;
            hw::Entity* e = world.NewEntity(path);
            e->GetTransform().SetLocalPosition({next() * 10 - 5, next() * 6 - 3, 0});
            if (i % 100 < turnedPercent) e->GetTransform().SetLocalRotation(next() * 360);
            auto& r = e->Add<hw::SpriteRenderer>();
            r.SetSprite(s);
            r.SetOrder(static_cast<int>(next() * 40));
            roots.push_back(e);
        }
        world.MakeLiveAll(roots);
        return true;
    }
};

// Argument: the percentage of sprites turned (bullets, arms); turning is the
// software renderer's dearest copy.
void BM_RenderFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.Build(static_cast<int>(state.range(0))))
        return state.SkipWithError(scene.error.c_str());
    auto renderer = hw::Renderer::CreateOffscreen(scene.world, 800, 480, &scene.error);
    if (!renderer) return state.SkipWithError(scene.error.c_str());
    Labels labels(renderer->Sdl());
    if (!labels.Ready()) return state.SkipWithError("no font for the labels");
    renderer->AddOverlay(&labels);
    renderer->Render(scene.world);  // rasterise once, as the first frames of a battle do
    const uint64_t rasters = renderer->RasterCount();
    for (auto _ : state) renderer->Render(scene.world);
    renderer->RemoveOverlay(&labels);
    state.counters["sprites"] = static_cast<double>(renderer->Sprites().Size());
    state.counters["rasters"] = static_cast<double>(rasters);
    state.counters["new_rasters"] = static_cast<double>(renderer->RasterCount() - rasters);
}
BENCHMARK(BM_RenderFrame)->Arg(25)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_VisibilityCheck(benchmark::State& state) {
    Scene scene;
    hw::VisibilitySystem visibility(scene.world);
    if (!scene.Build(25)) return state.SkipWithError(scene.error.c_str());
    for (auto _ : state) visibility.Run(scene.world);
    state.counters["sprites"] = static_cast<double>(visibility.Sprites().Size());
}
BENCHMARK(BM_VisibilityCheck)->Unit(benchmark::kMicrosecond);

// --------------------------------------------------------------- the bare loop's frame

// As ../shared/peers/sdl-sprites draws it: 1,000 sprites of 64 x 64 px from 4
// shapes with soft edges, every other one turned and turning, all moving and
// bouncing off the window's edges; 20 labels of 16 px DejaVu Sans made again
// every 30 frames; no background; 100 warm-up frames, then 1,000 timed. The
// shapes are SVG sprites here (the engine draws nothing else), rasterised to
// 64 x 64 as the loop's textures are.
constexpr int kBareW = 800, kBareH = 480, kBareTex = 64;  // the sprite count is the argument
constexpr int kBareWarm = 100, kBareFrames = 1000, kBareLabelEvery = 30;
constexpr float kBarePixelsPerUnit = 64;  // camera size 3.75: 480 px over 7.5 units
constexpr const char* kBareFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string BareShape(int kind) {
    static const int col[4][3] = {{240, 190, 40}, {200, 60, 60}, {60, 120, 230}, {70, 200, 110}};
    auto shade = [&](float f) {
        char b[32];
        std::snprintf(b, sizeof b, "#%02x%02x%02x", int(col[kind][0] * f), int(col[kind][1] * f),
                      int(col[kind][2] * f));
        return std::string(b);
    };
    const std::string fill = "url(#g)";
    std::string shape;
    switch (kind) {
        case 0: shape = "<circle cx='32' cy='32' r='28' fill='" + fill + "'/>"; break;
        case 1: shape = "<rect x='10' y='3' width='44' height='58' fill='" + fill + "'/>"; break;
        case 2: shape = "<polygon points='32,2 62,32 32,62 2,32' fill='" + fill + "'/>"; break;
        default:
            shape = "<circle cx='32' cy='32' r='20' fill='none' stroke-width='18' stroke='" + fill +
                    "'/>";
    }
    return "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
           "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='" +
           shade(1.0f) + "'/><stop offset='1' stop-color='" + shade(0.6f) +
           "'/></linearGradient></defs>" + shape + "</svg>";
}

double CpuMicros() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

double Percentile(std::vector<double> v, double q) {  // linear interpolation on (n - 1)
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const std::size_t lo = std::size_t(at), hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// The loop's labels: remade with new numbers every 30 frames, drawn in pixels.
class BareLabels : public hw::OverlayDrawer {
  public:
    explicit BareLabels(SDL_Renderer* sdl) : sdl_(sdl) {
        if (TTF_Init() == 0) font_ = TTF_OpenFont(kBareFont, 16);
    }
    ~BareLabels() override {
        for (Label& l : labels_)
            if (l.texture) SDL_DestroyTexture(l.texture);
        if (font_) TTF_CloseFont(font_);
        TTF_Quit();
    }
    bool Ready() const { return font_ != nullptr; }
    void Remake(int frame) {
        static const char* names[5] = {"score", "wave", "coins", "kills", "hp"};
        const int round = frame / kBareLabelEvery;
        for (int i = 0; i < kLabels; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "%s %d: %06d", names[i % 5], i,
                          (round * 7919 + i * 104729) % 1000000);
            SDL_Surface* s = TTF_RenderUTF8_Blended(font_, text, {235, 235, 235, 255});
            if (!s) continue;
            Label& l = labels_[static_cast<std::size_t>(i)];
            if (l.texture) SDL_DestroyTexture(l.texture);
            l.texture = SDL_CreateTextureFromSurface(sdl_, s);
            l.dst = {8 + (i % 4) * 196, 6 + (i / 4) * 24, s->w, s->h};
            if (i >= 12) l.dst.y = kBareH - 6 - 24 * (5 - i / 4);
            SDL_FreeSurface(s);
        }
    }
    int OverlayLayer() const override { return 100; }
    void DrawOverlay(hw::Renderer& r) override {
        for (const Label& l : labels_)
            if (l.texture) SDL_RenderCopy(r.Sdl(), l.texture, nullptr, &l.dst);
    }

  private:
    struct Label {
        SDL_Texture* texture = nullptr;
        SDL_Rect dst{};
    };
    SDL_Renderer* sdl_;
    TTF_Font* font_ = nullptr;
    Label labels_[kLabels];
};

void BM_BareLoopFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // as the loop's run.sh has it
    setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    const fs::path dir = fs::temp_directory_path() / ("hw-bench-render-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprites");
    for (int k = 0; k < 4; ++k)
        std::ofstream(dir / "sprites" / ("shape" + std::to_string(k) + ".svg")) << BareShape(k);
    struct Mover {
        float x, y, vx, vy, angle, spin;
        bool turned;
        hw::Entity* e;
    };
    std::vector<double> cpu, labelCpu;
    long allocs = 0, plainAllocs = 0;
    int plainFrames = 0;
    uint64_t turnedCopies = 0;
    std::string error;
    for (auto _ : state) {
        hw::AssetStore assets{{dir}};
        hw::World world{assets};
        world.GetLog().SetEcho(false);
        hw::Entity* cam = world.NewEntity("Camera");
        auto& camera = cam->Add<hw::Camera>();
        camera.SetOrthographicSize(kBareH / kBarePixelsPerUnit / 2);
        std::vector<hw::Entity*> roots{cam};
        std::vector<Mover> movers;
        uint64_t seed = 20240601;  // splitmix64, as the loop draws its sprites
        auto next = [&seed] {
            uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        };
        auto uni = [&](float a, float b) { return a + (b - a) * float((next() >> 11) * 0x1.0p-53); };
        const int sprites = static_cast<int>(state.range(0));
        const int turnEvery = static_cast<int>(state.range(1));  // 0: none turned
        for (int i = 0; i < sprites; ++i) {
            Mover m{};
            m.x = uni(0, float(kBareW - kBareTex));
            m.y = uni(0, float(kBareH - kBareTex));
            const float a = uni(0, 6.2831853f), v = uni(30, 120);
            m.vx = v * std::cos(a);
            m.vy = v * std::sin(a);
            m.turned = turnEvery > 0 && i % turnEvery == turnEvery - 1;
            m.angle = m.turned ? uni(0, 360) : 0;
            m.spin = m.turned ? uni(-180, 180) : 0;
            hw::Sprite* s = hw::AssetTraits<hw::Sprite>::Load(
                world, "sprites/shape" + std::to_string(i % 4) + ".svg", error);
            if (!s) break;
            m.e = world.NewEntity("S");
            auto& r = m.e->Add<hw::SpriteRenderer>();
            r.SetSprite(s);
            r.SetSize({kBareTex / kBarePixelsPerUnit, kBareTex / kBarePixelsPerUnit});
            roots.push_back(m.e);
            movers.push_back(m);
        }
        if (static_cast<int>(movers.size()) != sprites) {
            state.SkipWithError(("sprites do not load: " + error).c_str());
            break;
        }
        world.MakeLiveAll(roots);
        // A window of the dummy video driver with SDL's software renderer, as the
        // loop draws into: its surface has no alpha, so SDL blends on its fast path.
        auto renderer = hw::Renderer::CreateWindowed(world, kBareW, kBareH, false, &error);
        if (renderer && !(renderer->Software())) {
            state.SkipWithError("the window did not get SDL's software renderer");
            break;
        }
        if (!renderer) {
            state.SkipWithError(error.c_str());
            break;
        }
        BareLabels labels(renderer->Sdl());
        if (!labels.Ready()) {
            state.SkipWithError("no DejaVu Sans for the labels");
            break;
        }
        renderer->AddOverlay(&labels);
        cpu.clear();
        labelCpu.clear();
        const float dt = 1.0f / 60;
        for (int f = 0; f < kBareWarm + kBareFrames; ++f) {
            const long a0 = hw::test::HeapBlocks();
            const double c0 = CpuMicros();
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {
            }
            for (Mover& m : movers) {
                m.x += m.vx * dt;
                m.y += m.vy * dt;
                if (m.x < 0 || m.x > float(kBareW - kBareTex)) {
                    m.vx = -m.vx;
                    m.x = std::clamp(m.x, 0.0f, float(kBareW - kBareTex));
                }
                if (m.y < 0 || m.y > float(kBareH - kBareTex)) {
                    m.vy = -m.vy;
                    m.y = std::clamp(m.y, 0.0f, float(kBareH - kBareTex));
                }
                if (m.turned) m.angle = std::fmod(m.angle + m.spin * dt + 360.0f, 360.0f);
                // The loop's top-left pixel corner, as the sprite's centre in world units.
                const float cx = std::floor(m.x) + kBareTex / 2.0f, cy = std::floor(m.y) + kBareTex / 2.0f;
                m.e->GetTransform().SetLocalPosition(
                    {(cx - kBareW / 2.0f) / kBarePixelsPerUnit, (kBareH / 2.0f - cy) / kBarePixelsPerUnit, 0});
                if (m.turned) m.e->GetTransform().SetLocalRotation(-m.angle);  // SDL turns clockwise
            }
            const bool relabel = f % kBareLabelEvery == 0;
            if (relabel) labels.Remake(f);
            renderer->Render(world);
            const double c = CpuMicros() - c0;
            if (f < kBareWarm) continue;
            cpu.push_back(c);
            if (relabel) {
                labelCpu.push_back(c);
            } else {
                plainAllocs += hw::test::HeapBlocks() - a0;
                ++plainFrames;
            }
            allocs += hw::test::HeapBlocks() - a0;
        }
        turnedCopies = renderer->CachedTurnedCount();
        renderer->RemoveOverlay(&labels);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.counters["cpu_us_median"] = Percentile(cpu, 0.5);
    state.counters["cpu_us_p95"] = Percentile(cpu, 0.95);
    state.counters["label_frames_cpu_us_median"] = Percentile(labelCpu, 0.5);
    state.counters["allocs_per_frame"] = cpu.empty() ? 0.0 : double(allocs) / double(cpu.size());
    state.counters["allocs_per_frame_without_labels"] =
        plainFrames ? double(plainAllocs) / plainFrames : 0.0;
    state.counters["turned_copies"] = static_cast<double>(turnedCopies);
}
// Arguments: sprites, and every how many one is turned (0: none). {1000, 2} and
// {10000, 2} are the loop's own two frames; the others tell what a turned
// sprite costs against a plain one, over the frame's fixed part ({0, 0}).
BENCHMARK(BM_BareLoopFrame)
    ->Args({1000, 2})
    ->Args({10000, 2})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({0, 0})
    ->ArgNames({"sprites", "turn_every"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
