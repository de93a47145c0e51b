#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace hw {
namespace {

using Calls = std::vector<std::string>;

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 1, SDL_TouchID touch = 3) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The whole screen is a pointer area that records press and release.
struct InputWorld : ::testing::Test {
    test::UiWorld w;
    void SetUp() override {
        ASSERT_TRUE(w.Load(R"({"name": "HUD", "components": [{"type": "Canvas"}],
            "behaviours": {"Recorder": {}}, "children": [{"name": "Field", "components": [
              {"type": "UIRect", "size": [800, 480]},
              {"type": "PointerArea", "target": "..", "onPress": "DetectTouch",
               "onRelease": "LostTouch"}]}]})"))
            << w.Errors();
    }
    const Calls& calls() { return w.RecorderOf("HUD").calls; }
};

TEST_F(InputWorld, PointerStateChangesAtTheStartOfTheFrame) {
    Input& in = w.input;
    in.PointerDown({100, 200});
    EXPECT_FALSE(in.Pressed());
    w.Step();
    EXPECT_TRUE(in.Pressed());
    EXPECT_TRUE(in.PressedThisFrame());
    EXPECT_EQ(in.Position(), (Vec2{100, 200}));
    in.PointerMove({150, 250});
    w.Step();
    EXPECT_TRUE(in.Pressed());
    EXPECT_FALSE(in.PressedThisFrame());
    EXPECT_EQ(in.Position(), (Vec2{150, 250}));
    in.PointerUp({160, 260});
    w.Step();
    EXPECT_FALSE(in.Pressed());
    EXPECT_TRUE(in.ReleasedThisFrame());
    EXPECT_EQ(in.Position(), (Vec2{160, 260}));
    w.Step();
    EXPECT_FALSE(in.ReleasedThisFrame());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

TEST_F(InputWorld, ATouchAndTheMouseEventsSdlMakesFromItGiveOnePress) {
    Input& in = w.input;
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 0.5f, 0.25f), nullptr);
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 400, 120, SDL_TOUCH_MOUSEID), nullptr);
    w.Step();
    EXPECT_TRUE(in.Pressed());
    // Normalised to the 800 x 480 window, then y flipped to the reference origin.
    EXPECT_EQ(in.Position(), (Vec2{400, 360}));
    in.HandleSdlEvent(Finger(SDL_FINGERMOTION, 0.25f, 0.5f), nullptr);
    in.HandleSdlEvent(Mouse(SDL_MOUSEMOTION, 10, 10, SDL_TOUCH_MOUSEID), nullptr);
    w.Step();
    EXPECT_EQ(in.Position(), (Vec2{200, 240}));
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 200, 240, SDL_TOUCH_MOUSEID), nullptr);
    w.Step();
    EXPECT_TRUE(in.Pressed());
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 0.25f, 0.5f), nullptr);
    w.Step();
    EXPECT_FALSE(in.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

TEST_F(InputWorld, TheMouseAndTheTouchesSdlMakesFromItGiveOnePress) {
    Input& in = w.input;
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 80), nullptr);
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 0.125f, 0.5f, 0, SDL_MOUSE_TOUCHID), nullptr);
    w.Step();
    EXPECT_EQ(in.Position(), (Vec2{100, 400}));
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 0.125f, 0.5f, 0, SDL_MOUSE_TOUCHID), nullptr);
    w.Step();
    EXPECT_TRUE(in.Pressed());
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONUP, 100, 80), nullptr);
    w.Step();
    EXPECT_FALSE(in.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

TEST_F(InputWorld, ASecondFingerIsIgnoredWhileTheFirstIsDown) {
    Input& in = w.input;
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1), nullptr);
    in.HandleSdlEvent(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2), nullptr);
    in.HandleSdlEvent(Finger(SDL_FINGERMOTION, 0.2f, 0.2f, 2), nullptr);
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 0.2f, 0.2f, 2), nullptr);
    w.Step();
    EXPECT_TRUE(in.Pressed());
    EXPECT_EQ(in.Position(), (Vec2{400, 240}));
    in.HandleSdlEvent(Finger(SDL_FINGERUP, 0.5f, 0.5f, 1), nullptr);
    w.Step();
    EXPECT_FALSE(in.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

TEST_F(InputWorld, BlockedInputReachesNothingAndEndsAHeldPress) {
    Input& in = w.input;
    in.PointerDown({100, 100});
    w.Step();
    ASSERT_EQ(calls(), (Calls{"DetectTouch"}));
    // The ad covers the game while the finger is down.
    in.SetBlocked(true);
    EXPECT_FALSE(in.Pressed());
    w.Step();
    EXPECT_TRUE(in.ReleasedThisFrame());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
    in.PointerUp({100, 100});
    in.PointerDown({200, 200});
    in.HandleSdlEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), nullptr);
    w.Step(3);
    EXPECT_FALSE(in.Pressed());
    EXPECT_FALSE(in.PressedThisFrame());
    EXPECT_EQ(calls().size(), 2u);
    in.SetBlocked(false);
    in.PointerDown({300, 300});
    w.Step();
    EXPECT_TRUE(in.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch", "DetectTouch"}));
}

TEST(Input, ABlockedButtonPressDoesNotClick) {
    test::UiWorld w;
    ASSERT_TRUE(w.Load(R"({"name": "HUD", "components": [{"type": "Canvas"}],
        "behaviours": {"Recorder": {}}, "children": [{"name": "B", "components": [
          {"type": "UIRect", "size": [800, 480]},
          {"type": "Button", "target": "..", "op": "Plain"}]}]})"))
        << w.Errors();
    w.input.PointerDown({400, 240});
    w.Step();
    w.input.SetBlocked(true);
    w.Step();
    w.input.SetBlocked(false);
    w.input.PointerUp({400, 240});
    w.Step();
    EXPECT_TRUE(w.RecorderOf("HUD").calls.empty());
    EXPECT_FLOAT_EQ(w.world.Find("HUD/B")->GetTransform().LocalScale().x, 1);
}

TEST(Input, WorksWithoutAnyUi) {
    test::CoreWorld core;
    Input in(core.world);
    EXPECT_EQ(core.world.Get<Input>(), &in);
    in.PointerDown({5, 5});
    core.Step();
    EXPECT_TRUE(in.Pressed());
    EXPECT_EQ(core.world.Get<UiSystem>(), nullptr);
}

}  // namespace
}  // namespace hw
