#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/ui/PointerArea.h"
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
    HandleSdlEvent(in, Finger(SDL_FINGERDOWN, 0.5f, 0.25f), nullptr);
    HandleSdlEvent(in, Mouse(SDL_MOUSEBUTTONDOWN, 400, 120, SDL_TOUCH_MOUSEID), nullptr);
    w.Step();
    EXPECT_TRUE(in.Pressed());
    // Normalised to the 800 x 480 window, then y flipped to the reference origin.
    EXPECT_EQ(in.Position(), (Vec2{400, 360}));
    HandleSdlEvent(in, Finger(SDL_FINGERMOTION, 0.25f, 0.5f), nullptr);
    HandleSdlEvent(in, Mouse(SDL_MOUSEMOTION, 10, 10, SDL_TOUCH_MOUSEID), nullptr);
    w.Step();
    EXPECT_EQ(in.Position(), (Vec2{200, 240}));
    HandleSdlEvent(in, Mouse(SDL_MOUSEBUTTONUP, 200, 240, SDL_TOUCH_MOUSEID), nullptr);
    w.Step();
    EXPECT_TRUE(in.Pressed());
    HandleSdlEvent(in, Finger(SDL_FINGERUP, 0.25f, 0.5f), nullptr);
    w.Step();
    EXPECT_FALSE(in.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

TEST_F(InputWorld, TheMouseAndTheTouchesSdlMakesFromItGiveOnePress) {
    Input& in = w.input;
    HandleSdlEvent(in, Mouse(SDL_MOUSEBUTTONDOWN, 100, 80), nullptr);
    HandleSdlEvent(in, Finger(SDL_FINGERDOWN, 0.125f, 0.5f, 0, SDL_MOUSE_TOUCHID), nullptr);
    w.Step();
    EXPECT_EQ(in.Position(), (Vec2{100, 400}));
    HandleSdlEvent(in, Finger(SDL_FINGERUP, 0.125f, 0.5f, 0, SDL_MOUSE_TOUCHID), nullptr);
    w.Step();
    EXPECT_TRUE(in.Pressed());
    HandleSdlEvent(in, Mouse(SDL_MOUSEBUTTONUP, 100, 80), nullptr);
    w.Step();
    EXPECT_FALSE(in.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

TEST_F(InputWorld, ASecondFingerOnTheFieldNeitherTakesItNorEndsIt) {
    Input& in = w.input;
    HandleSdlEvent(in, Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1), nullptr);
    HandleSdlEvent(in, Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2), nullptr);
    HandleSdlEvent(in, Finger(SDL_FINGERMOTION, 0.2f, 0.2f, 2), nullptr);
    HandleSdlEvent(in, Finger(SDL_FINGERUP, 0.2f, 0.2f, 2), nullptr);
    w.Step();
    EXPECT_TRUE(in.Pressed());
    const auto* field = w.world.Find("HUD/Field")->GetComponent<PointerArea>();
    ASSERT_TRUE(field->Held());
    EXPECT_EQ(in.Position(field->Holder()), (Vec2{400, 240}));
    HandleSdlEvent(in, Finger(SDL_FINGERUP, 0.5f, 0.5f, 1), nullptr);
    w.Step();
    EXPECT_FALSE(in.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

// The field under the whole screen and a button over its top right corner, pressed by
// fingers A, B and C and the mouse M, in every order that matters: each finger's press
// and release reach what it pressed, whatever the others do meanwhile.
struct TwoPointers : ::testing::Test {
    test::UiWorld w;
    void SetUp() override {
        ASSERT_TRUE(w.Load(R"({"name": "HUD", "components": [{"type": "Canvas"}],
            "behaviours": {"Recorder": {}}, "children": [
              {"name": "Field", "components": [{"type": "UIRect", "size": [800, 480]},
                {"type": "PointerArea", "target": "..", "onPress": "DetectTouch",
                 "onRelease": "LostTouch"}]},
              {"name": "Pause", "components": [
                {"type": "UIRect", "position": [300, 180], "size": [80, 80]},
                {"type": "Button", "target": "..", "op": "Plain"}]}]})"))
            << w.Errors();
    }
    const Calls& calls() { return w.RecorderOf("HUD").calls; }

    // "A+F": finger A presses the field; "B+P": finger B presses the button; "B-": B
    // lets go where it pressed. M is the mouse, any other letter a finger.
    void Send(const std::string& step) {
        const bool down = step[1] == '+';
        const char who = step[0];
        Vec2& at = where_[who];
        if (down) at = step[2] == 'P' ? Vec2{700, 420} : Vec2{200, 240};
        if (who == 'M') {
            HandleSdlEvent(w.input,
                           Mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP,
                                 static_cast<int>(at.x), static_cast<int>(480 - at.y)),
                           nullptr);
        } else {
            HandleSdlEvent(w.input,
                           Finger(down ? SDL_FINGERDOWN : SDL_FINGERUP, at.x / 800,
                                  (480 - at.y) / 480, 1000 + who),
                           nullptr);
        }
    }
    std::map<char, Vec2> where_;
};

TEST_F(TwoPointers, EachPressAndReleaseReachesWhatItsOwnPointerPressed) {
    struct Case {
        const char* steps;
        // Each step, then what the frame after it called.
        const char* trace;
    };
    const Case cases[] = {
        // Holding the aim while another finger taps the button, lifted in either order.
        {"A+F B+P B- A-", "A+F DetectTouch | B+P | B- Plain | A- LostTouch"},
        {"A+F B+P A- B-", "A+F DetectTouch | B+P | A- LostTouch | B- Plain"},
        {"B+P A+F A- B-", "B+P | A+F DetectTouch | A- LostTouch | B- Plain"},
        {"B+P A+F B- A-", "B+P | A+F DetectTouch | B- Plain | A- LostTouch"},
        // The mouse is one more pointer.
        {"M+F A+P A- M-", "M+F DetectTouch | A+P | A- Plain | M- LostTouch"},
        {"A+F M+P M- A-", "A+F DetectTouch | M+P | M- Plain | A- LostTouch"},
        // A second finger on what is held already changes nothing, pressed or lifted.
        {"A+F B+F B- A-", "A+F DetectTouch | B+F | B- | A- LostTouch"},
        {"A+F B+F A- B-", "A+F DetectTouch | B+F | A- LostTouch | B-"},
        {"A+P B+P B- A-", "A+P | B+P | B- | A- Plain"},
        {"A+P C+F B+P A- C- B-", "A+P | C+F DetectTouch | B+P | A- Plain | C- LostTouch | B-"},
        // A finger lifted and put down again is a new press.
        {"A+F A- A+P A-", "A+F DetectTouch | A- LostTouch | A+P | A- Plain"},
    };
    for (const Case& c : cases) {
        for (const bool oneFrame : {false, true}) {
            SCOPED_TRACE(std::string(c.steps) + (oneFrame ? ", all before one frame" : ""));
            TearDown();
            SetUp();
            where_.clear();
            std::istringstream steps(c.steps);
            std::string trace, step;
            std::size_t seen = 0;
            while (steps >> step) {
                Send(step);
                if (oneFrame) continue;
                w.Step();
                trace += (trace.empty() ? "" : " | ") + step;
                for (; seen < calls().size(); ++seen) trace += " " + calls()[seen];
            }
            if (oneFrame) {
                // Every tap counts: a press and release that both came between two frames
                // call the same as if a frame ran between them.
                w.Step();
                std::string expected, word;
                std::istringstream all(c.trace);
                while (all >> word)
                    if (word != "|" && word.find_first_of("+-") == std::string::npos)
                        expected += (expected.empty() ? "" : " ") + word;
                for (const std::string& call : calls()) trace += (trace.empty() ? "" : " ") + call;
                EXPECT_EQ(trace, expected);
            } else {
                EXPECT_EQ(trace, c.trace);
            }
            EXPECT_FALSE(w.input.Pressed()) << "every pointer was let go";
            EXPECT_FLOAT_EQ(w.world.Find("HUD/Pause")->GetTransform().LocalScale().x, 1);
        }
    }
}

TEST_F(TwoPointers, EachPointerKeepsItsOwnPosition) {
    Input& in = w.input;
    in.PointerDown({200, 240}, 1);
    in.PointerDown({700, 420}, 2);
    in.PointerMove({250, 260}, 1);
    in.PointerMove({690, 410}, 2);
    w.Step();
    EXPECT_TRUE(in.Pressed(1) && in.Pressed(2));
    EXPECT_EQ(in.Position(1), (Vec2{250, 260}));
    EXPECT_EQ(in.Position(2), (Vec2{690, 410}));
    // Where the last event of any pointer was.
    EXPECT_EQ(in.Position(), (Vec2{690, 410}));
    in.PointerUp({690, 410}, 2);
    in.PointerMove({300, 200}, 1);
    w.Step();
    EXPECT_TRUE(in.Pressed(1));
    EXPECT_FALSE(in.Pressed(2));
    EXPECT_EQ(in.Position(1), (Vec2{300, 200}));
    EXPECT_EQ(in.Position(2), (Vec2{690, 410})) << "kept where it was let go";
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "Plain"}));
}

TEST_F(TwoPointers, ABlockEndsEveryPressAndTheFocusLostReleasesThem) {
    Send("A+F");
    Send("B+P");
    w.Step();
    w.input.SetBlocked(true);
    w.Step();
    EXPECT_FALSE(w.input.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"})) << "a cancel never clicks";
    EXPECT_FLOAT_EQ(w.world.Find("HUD/Pause")->GetTransform().LocalScale().x, 1);
    // The fingers the block ended are forgotten: their releases mean nothing.
    w.input.SetBlocked(false);
    Send("A-");
    Send("B-");
    w.Step();
    EXPECT_EQ(calls().size(), 2u);

    Send("A+F");
    Send("M+P");
    w.Step();
    HandleSdlEvent(
        w.input,
        [] {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            return e;
        }(),
        nullptr);
    w.Step();
    EXPECT_FALSE(w.input.Pressed());
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch", "DetectTouch", "Plain", "LostTouch"}));
}

TEST_F(TwoPointers, TheKindOfPointerIsThatOfTheLastPress) {
    Input& in = w.input;
    EXPECT_EQ(in.Kind(), PointerKind::Mouse) << "until the host says otherwise";
    in.SetKind(PointerKind::Touch);
    EXPECT_EQ(in.Kind(), PointerKind::Touch);
    Send("M+F");
    EXPECT_EQ(in.Kind(), PointerKind::Mouse);
    Send("A+P");
    EXPECT_EQ(in.Kind(), PointerKind::Touch);
    Send("A-");
    Send("M-");
    // Moving the mouse is no press; the autoplay player's presses say nothing either.
    HandleSdlEvent(in, Mouse(SDL_MOUSEMOTION, 10, 10), nullptr);
    in.PointerDown({100, 100});
    EXPECT_EQ(in.Kind(), PointerKind::Touch);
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
    HandleSdlEvent(in, Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), nullptr);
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
