// A world over a temporary asset folder with a few flat-colour sprites, for the
// render tests: scenes are written as JSON and loaded the way the game loads them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "tests/support/FreshDir.h"

namespace hw::test {

// Counts what the engine tells it; "TurnOff" switches its entity off, as the
// game's effects do to return to their pool.
class RenderProbe : public Behaviour {
  public:
    void OnLeftView() override {
        ++leftView;
        if (turnOffOnLeave) GetEntity().SetActive(false);
    }
    bool HearsLeftView() const override { return true; }
    void DescribeOps(Ops& o) override {
        o("TurnOff", &RenderProbe::TurnOff);
        o("Mark", &RenderProbe::Mark);
    }
    void TurnOff() {
        ++turnedOff;
        GetEntity().SetActive(false);
    }
    void Mark() { ++marks; }
    int leftView = 0;
    int turnedOff = 0;
    int marks = 0;
    bool turnOffOnLeave = false;
};

inline std::string SquareSvg(const char* colour, int w = 100, int h = 100) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(w) + " " +
           std::to_string(h) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"><rect x=\"0\" y=\"0\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" fill=\"" + colour + "\"/></svg>";
}

class RenderWorld {
  public:
    RenderWorld() {
        // Before anything touches SDL: no display is needed anywhere in these tests.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
        dir_ = test::FreshTempDir("hw-render");
        RegisterRenderComponents();
        Registry::Global().AddBehaviour<RenderProbe>("RenderProbe");
        Write("sprites/red.svg", SquareSvg("#ff0000"));
        Write("sprites/green.svg", SquareSvg("#00ff00"));
        Write("sprites/blue.svg", SquareSvg("#0000ff"));
        Write("sprites/white.svg", SquareSvg("#ffffff"));
        Write("sprites/bar.svg", SquareSvg("#ffffff", 200, 20));
        assets_ = std::make_unique<AssetStore>(std::vector<AssetRoot>{dir_});
        world_ = std::make_unique<World>(*assets_);
        world_->GetLog().SetEcho(false);
    }
    ~RenderWorld() {
        world_.reset();
        assets_.reset();
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& rel, const std::string& text) {
        auto p = dir_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Loads { "entities": [...] } as scene "Test"; fails the test on errors.
    bool Load(const std::string& entities, std::vector<std::string>* errors = nullptr) {
        Write("scenes/Test.json", "{\"entities\": [" + entities + "]}");
        std::vector<std::string> local;
        bool ok = world_->LoadSceneNow("Test", errors ? errors : &local);
        if (!errors)
            for (const auto& e : local) ADD_FAILURE() << e;
        return ok;
    }
    void Step(int frames = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) world_->Frame(dt);
    }
    World& world() { return *world_; }
    const std::filesystem::path& Dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<World> world_;
};

// Joins load errors into one text for EXPECT_THAT(..., HasSubstr(...)).
inline std::string Joined(const std::vector<std::string>& errors) {
    std::string s;
    for (const auto& e : errors) s += e + "\n";
    return s;
}

constexpr const char* kCamera =
    R"({"name": "Camera", "components": [{"type": "Camera", "size": 3, "main": true}]})";

}  // namespace hw::test
