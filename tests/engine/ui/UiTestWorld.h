// A headless world with the UI components registered, an Input, and a
// behaviour that records the operations buttons and pointer areas call.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/UiComponents.h"
#include "tests/engine/scene/TestWorld.h"

namespace hw::test {

class Recorder : public Behaviour {
  public:
    void DescribeOps(Ops& o) override {
        o("Plain", &Recorder::Plain);
        o("SetLevel", &Recorder::SetLevel);
        o("SetMute", &Recorder::SetMute);
        o("Pick", &Recorder::Pick);
        o("Scale", &Recorder::Scale);
        o("DetectTouch", &Recorder::DetectTouch);
        o("LostTouch", &Recorder::LostTouch);
    }
    void Plain() { calls.push_back("Plain"); }
    void SetLevel(int n) { calls.push_back("SetLevel " + std::to_string(n)); }
    void SetMute(bool b) { calls.push_back(std::string("SetMute ") + (b ? "true" : "false")); }
    void Pick(Entity* e) { calls.push_back("Pick " + (e ? e->Name() : std::string("null"))); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void DetectTouch() { calls.push_back("DetectTouch"); }
    void LostTouch() { calls.push_back("LostTouch"); }
    std::vector<std::string> calls;
};

struct UiWorld {
    CoreWorld core;
    World& world = core.world;
    Input input{world};
    std::vector<std::string> errors;

    UiWorld() {
        RegisterUiComponents();
        Registry::Global().AddBehaviour<Recorder>("Recorder");
    }
    // Writes scenes/Test.json with these entities and loads it.
    bool Load(const std::string& entitiesJson) {
        core.files.Write("scenes/Test.json", "{\"entities\": [" + entitiesJson + "]}");
        errors.clear();
        return world.LoadSceneNow("Test", &errors);
    }
    void Step(int frames = 1) { core.Step(frames); }
    // A press and release at one point, delivered in one frame.
    void Click(Vec2 p) {
        input.PointerDown(p);
        input.PointerUp(p);
        Step();
    }
    Recorder& RecorderOf(const char* path) {
        Entity* e = world.Find(path);
        EXPECT_NE(e, nullptr) << path;
        Recorder* r = e ? e->GetBehaviour<Recorder>() : nullptr;
        EXPECT_NE(r, nullptr) << path;
        static Recorder none;
        return r ? *r : none;
    }
    std::string Errors() const {
        std::string all;
        for (const auto& e : errors) all += e + "\n";
        return all;
    }
};

}  // namespace hw::test
