#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/ads/AdsSystem.h"
#include "engine/data/SceneBuilder.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenLayout.h"
#include "engine/ui/UiRect.h"
#include "game/ads/AdOverlay.h"
#include "game/core/EventManager.h"
#include "run/GameWorld.h"
#include "tests/support/FreshDir.h"

namespace hw::test {

namespace fs = std::filesystem;

GameWorld::GameWorld(uint64_t seed, bool draw) {
    fixtures_ = FreshTempDir("hw-game");
    std::vector<AssetRoot> roots{fixtures_, HW_SOURCE_ASSETS, HW_GENERATED_ASSETS};
    assets_ = std::make_unique<AssetStore>(roots);
    std::vector<std::string> errors;
    world_ = run::MakeGameWorld(*assets_, {.seed = seed, .log = run::WorldSettings::Log::Keep},
                                errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    world_->SetPrefs(&prefs);
    EngineOptions opts;
    opts.offscreen = draw;
    std::string error;
    if (!InstallEngine(*world_, opts, &error)) ADD_FAILURE() << "engine: " << error;
    // Even with a renderer, frames draw only when a screenshot is asked for.
    world_->SetHeadless(true);
}

GameWorld::~GameWorld() {
    // The scene goes first, then the world's systems, then its own services (the hub).
    world_.reset();
    std::error_code ec;
    fs::remove_all(fixtures_, ec);
}

void GameWorld::WriteAsset(const std::string& rel, const std::string& text) {
    fs::path p = fixtures_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

bool GameWorld::Load(std::string_view scene) {
    std::vector<std::string> errors;
    bool ok = world_->LoadSceneNow(scene, &errors);
    for (const auto& e : errors) ADD_FAILURE() << e;
    return ok;
}

std::vector<std::string> GameWorld::LoadErrors(std::string_view scene) {
    std::vector<std::string> errors;
    world_->LoadSceneNow(scene, &errors);
    return errors;
}

ads::AdNetwork& GameWorld::InstallAds(ads::AdNetwork::Config config) {
    if (auto* old = world_->Get<ads::AdsSystem>()) world_->DestroySystem(old);
    config.threaded = false;
    return game::InstallAdNetwork(*world_, config);
}

Renderer* GameWorld::GetRenderer() {
    return world_->Get<Renderer>();
}

bool GameWorld::SaveScreenshot(const std::string& path) {
    Renderer* r = world_->Get<Renderer>();
    if (!r) return false;
    r->Render(*world_);
    std::string error;
    return r->SavePng(path, &error);
}

void GameWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) world_->Frame(kFrame);
}

void GameWorld::RunFor(float seconds) {
    int frames = static_cast<int>(seconds / kFrame + 0.5f);
    Step(frames);
}

Vec2 GameWorld::WorldToScreen(Vec2 p) {
    Camera* cam = world_->Get<Camera>();
    if (!cam) return p;
    Vec3 s = cam->WorldToScreenPoint({p.x, p.y, 0});
    return {s.x, s.y};
}

void GameWorld::PressAt(Vec2 worldPos, PointerId id) {
    PressAtScreen(WorldToScreen(worldPos), id);
}
void GameWorld::MoveTo(Vec2 worldPos, PointerId id) {
    MoveToScreen(WorldToScreen(worldPos), id);
}
void GameWorld::PressAtScreen(Vec2 ref, PointerId id) {
    world_->Get<Input>()->PointerDown(ref, id);
}
void GameWorld::MoveToScreen(Vec2 ref, PointerId id) {
    world_->Get<Input>()->PointerMove(ref, id);
}
void GameWorld::Release(PointerId id) {
    Input& in = *world_->Get<Input>();
    in.PointerUp(in.Position(id), id);
}

bool GameWorld::Click(std::string_view path) {
    Entity* e = Find(path);
    UiRect* r = e ? e->GetComponent<UiRect>() : nullptr;
    if (!r) {
        ADD_FAILURE() << "no UI element at " << path;
        return false;
    }
    // The pointer speaks field pixels; the element is laid out on the canvas.
    Rect rect = ScreenLayout::Of(*world_).CanvasToField(r->ScreenRect());
    Vec2 c{rect.x + rect.w / 2, rect.y + rect.h / 2};
    PressAtScreen(c);
    Step();
    world_->Get<Input>()->PointerUp(c);
    Step();
    return true;
}

}  // namespace hw::test
