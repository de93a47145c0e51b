#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/data/AssetStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "tests/support/FreshDir.h"

namespace hw {
namespace {

// The game's own sprites rasterise and land where the scene puts them. The
// picture goes to $HW_RENDER_SMOKE_PNG when set, for a person to look at.
TEST(SvgSmoke, RealSpritesRenderToPng) {
    const std::filesystem::path root = HW_SOURCE_ASSETS;
    const char* needed[] = {
        "sprites/bg_sky.svg",      "sprites/bg_ground.svg",  "sprites/wall_intact.svg",
        "sprites/gunner_body.svg", "sprites/gunner_arm.svg", "sprites/enemy_rifleman.svg",
        "sprites/enemy_brute.svg", "sprites/coin.svg",       "sprites/fx_explosion_3.svg"};
    for (const char* n : needed)
        if (!std::filesystem::exists(root / n)) GTEST_SKIP() << "no " << n << " yet";

    AssetStore assets({root});
    World world(assets);
    world.GetLog().SetEcho(false);
    Entity* cam = world.NewEntity("Camera");
    cam->Add<Camera>();
    world.MakeLiveAll({cam});

    struct Placed {
        const char* sprite;
        Vec3 position;
        float rotation;
        Vec2 pivot;
        int order;
    } placed[] = {
        {"sprites/bg_sky.svg", {0, 0, 0}, 0, {0.5f, 0.5f}, -100},
        {"sprites/bg_ground.svg", {0, -2.3f, 0}, 0, {0.5f, 0.5f}, -90},
        {"sprites/wall_intact.svg", {-3.9f, -1.6f, 0}, 0, {0.5f, 0}, 0},
        {"sprites/gunner_body.svg", {-3.9f, 1.2f, 0}, 0, {0.5f, 0.5f}, 20},
        {"sprites/gunner_arm.svg", {-3.85f, 1.3f, 0}, 20, {0, 0.5f}, 21},
        {"sprites/enemy_rifleman.svg", {2.5f, -1.6f, 0}, 0, {0.5f, 0.5f}, 10},
        {"sprites/enemy_brute.svg", {4, -1.4f, 0}, 0, {0.5f, 0.5f}, 10},
        {"sprites/coin.svg", {0.5f, 0.5f, 0}, 0, {0.5f, 0.5f}, 30},
        {"sprites/fx_explosion_3.svg", {1.2f, 1.5f, 0}, 0, {0.5f, 0.5f}, 40},
    };
    std::vector<Entity*> roots;
    for (const Placed& p : placed) {
        std::string error;
        Sprite* s = AssetTraits<Sprite>::Load(world, p.sprite, error);
        ASSERT_NE(s, nullptr) << error;
        Entity* e = world.NewEntity(p.sprite);
        e->GetTransform().SetLocalPosition(p.position);
        e->GetTransform().SetLocalRotation(p.rotation);
        auto& r = e->Add<SpriteRenderer>();
        r.SetSprite(s);
        r.SetPivot(p.pivot);
        r.SetOrder(p.order);
        roots.push_back(e);
    }
    std::string error;
    auto renderer = Renderer::CreateOffscreen(world, 800, 480, &error);
    ASSERT_NE(renderer, nullptr) << error;
    world.MakeLiveAll(roots);
    renderer->Render(world);

    // A folder of this run's own: two builds' tests running at once must not share the file.
    const char* out = std::getenv("HW_RENDER_SMOKE_PNG");
    const std::filesystem::path dir =
        out ? std::filesystem::path() : hw::test::FreshTempDir("hw-render-smoke");
    const std::filesystem::path file = out ? std::filesystem::path(out) : dir / "smoke.png";
    ASSERT_TRUE(renderer->SavePng(file.string(), &error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    if (!out) std::filesystem::remove_all(dir);
    EXPECT_EQ(renderer->RasterCount(), std::size(placed));

    auto pixel = [&](Vec3 worldPoint) {
        const Vec3 s = world.Get<Camera>()->WorldToScreenPoint(worldPoint);
        SDL_Rect one{static_cast<int>(s.x), 480 - static_cast<int>(s.y), 1, 1};
        Uint32 p = 0;
        SDL_RenderReadPixels(renderer->Sdl(), &one, SDL_PIXELFORMAT_ARGB8888, &p, 4);
        return std::array<int, 3>{int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
    };
    const auto sky = pixel({0, 2.8f, 0});
    EXPECT_GT(sky[2], 200);  // light blue
    EXPECT_GT(sky[2], sky[0]);
    const auto ground = pixel({0, -2.9f, 0});
    EXPECT_GT(ground[1], ground[0]);  // green
    EXPECT_GT(ground[1], ground[2]);
    const auto coin = pixel({0.5f, 0.5f, 0});
    EXPECT_GT(coin[0], 180);  // gold
    EXPECT_LT(coin[2], 140);
}

}  // namespace
}  // namespace hw
