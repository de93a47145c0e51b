// CPU cost of drawing one battle-sized frame on SDL's software renderer
// (offscreen 800 x 480): 1,000 sprites of the game's own art, some of them
// turned, under 20 cached text labels. Rasters are warm, as they are after the
// first frames of a battle. Also the visibility check over the same sprites.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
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
    for (auto _ : state) visibility.EndFrame(scene.world);
    state.counters["sprites"] = static_cast<double>(visibility.Sprites().Size());
}
BENCHMARK(BM_VisibilityCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
