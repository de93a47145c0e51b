// The game test harness: a world with the in-memory store, a seeded random
// source, the silent audio backend, physics, input and the UI, stepped on the
// fixed frame time through the same World::Frame as the program. Loads a real
// scene or a small JSON fixture.
//
//   hw::test::GameWorld g;
//   g.prefs.SetInt("Level", 4);
//   g.Load("GamePlay");
//   g.RunFor(2.5f);
//   g.PressAt({1.0f, 0.5f});   // world position, through the same pointer input as a player
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/base/Math.h"
#include "engine/data/AssetStore.h"
#include "engine/input/Pointer.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"

namespace hw {
class Renderer;
}

namespace hw::test {

class GameWorld {
  public:
    // Fixture files written with WriteAsset shadow the game's own assets.
    // draw: an offscreen renderer at the reference size, so tests can save what a player sees.
    explicit GameWorld(uint64_t seed = 1, bool draw = false);
    ~GameWorld();

    World& world() { return *world_; }
    MemoryPreferenceStore prefs;

    // Writes a file under the fixture root ("scenes/Test.json", "templates/x.json").
    void WriteAsset(const std::string& rel, const std::string& text);
    // Loads a scene; fails the current test with every load error when it cannot.
    bool Load(std::string_view scene);
    std::vector<std::string> LoadErrors(std::string_view scene);

    // The program's ad network with the game's look, answering on the frame clock
    // (never threaded); a second call starts a new network.
    ads::AdNetwork& InstallAds(ads::AdNetwork::Config config);

    void Step(int frames = 1);
    void RunFor(float seconds);
    // Steps until pred() or the time limit; returns pred().
    template <class P>
    bool RunUntil(P pred, float limitSeconds = 60) {
        for (float t = 0; t < limitSeconds && !pred(); t += kFrame) Step();
        return pred();
    }
    float Now() const { return world_->Clock().Now(); }

    // Pointer input in world units (converted through the main camera) or in
    // reference pixels (800 x 480, origin bottom-left), by the mouse or the finger
    // given. Delivered at the next Step.
    void PressAt(Vec2 worldPos, PointerId id = kMousePointer);
    void MoveTo(Vec2 worldPos, PointerId id = kMousePointer);
    void PressAtScreen(Vec2 ref, PointerId id = kMousePointer);
    void MoveToScreen(Vec2 ref, PointerId id = kMousePointer);
    // Lets go where the last Step left the pointer.
    void Release(PointerId id = kMousePointer);
    Vec2 WorldToScreen(Vec2 worldPos);
    // Presses and releases the centre of a UI element found by path ("HUD/Pause").
    bool Click(std::string_view path);

    // Draws the current frame and writes it to a PNG; false when nothing can draw.
    bool SaveScreenshot(const std::string& path);
    Renderer* GetRenderer();

    Entity* Find(std::string_view path) { return world_->Find(path); }
    Log& GetLog() { return world_->GetLog(); }

    static constexpr float kFrame = World::kFixedFrame;

  private:
    std::filesystem::path fixtures_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<World> world_;
};

}  // namespace hw::test
