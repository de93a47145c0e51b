#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/PointerArea.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace hw {
namespace {

using Calls = std::vector<std::string>;

// A HUD canvas with the recorder, buttons along the bottom (100 px wide, their
// centres at x = 50, 150, ...; y = 25), and the play field filling the upper half.
std::string Hud(const std::string& buttons, const std::string& extra = "") {
    return R"({"name": "HUD", "components": [{"type": "Canvas"}], "behaviours": {"Recorder": {}},
        "children": [)" +
           buttons + R"(]})" + extra;
}
std::string ButtonAt(int slot, const std::string& name, const std::string& fields) {
    return R"({"name": ")" + name + R"(", "components": [
        {"type": "UIRect", "anchor": [0, 0], "pivot": [0, 0], "position": [)" +
           std::to_string(slot * 100) + R"(, 0], "size": [100, 50]},
        {"type": "Button", )" +
           fields + "}]}";
}
Vec2 Slot(int slot) {
    return {slot * 100.0f + 50, 25};
}

TEST(Button, CallsItsOperationWithTheArgumentFromTheScene) {
    test::UiWorld w;
    ASSERT_TRUE(
        w.Load(Hud(ButtonAt(0, "Plain", R"("target": "..", "op": "Plain")") + "," +
                   ButtonAt(1, "Level", R"("target": "/HUD", "op": "SetLevel", "arg": 7)") + "," +
                   ButtonAt(2, "Mute", R"("target": "..", "op": "SetMute", "arg": true)") + "," +
                   ButtonAt(3, "Pick", R"("target": "..", "op": "Pick", "arg": "../Level")") + "," +
                   ButtonAt(4, "Scale", R"("target": "..", "op": "Scale", "arg": 2)"))))
        << w.Errors();
    for (int i = 0; i < 5; ++i) w.Click(Slot(i));
    EXPECT_EQ(w.RecorderOf("HUD").calls,
              (Calls{"Plain", "SetLevel 7", "SetMute true", "Pick Level", "Scale 2.000000"}));
}

TEST(Button, TargetsItsOwnEntityByDefault) {
    test::UiWorld w;
    ASSERT_TRUE(w.Load(R"({"name": "Self", "behaviours": {"Recorder": {}}, "components": [
        {"type": "UIRect", "size": [800, 480]}, {"type": "Button", "op": "SetLevel", "arg": -3}]})"))
        << w.Errors();
    w.Click({10, 10});
    EXPECT_EQ(w.RecorderOf("Self").calls, (Calls{"SetLevel -3"}));
}

struct LoadErrorCase {
    const char* fields;
    const char* where;
    const char* message;
};

TEST(Button, AWrongOperationOrArgumentIsALoadErrorWithItsPath) {
    const LoadErrorCase cases[] = {
        {R"("target": "..", "op": "BackToMenuu")", "/components/1/op",
         "no operation \"BackToMenuu\" on entity 'HUD'"},
        {R"("op": "Plain")", "/components/1/op", "no operation \"Plain\" on entity 'B'"},
        {R"("target": "..", "op": "SetLevel", "arg": true)", "/components/1/arg",
         "operation \"SetLevel\" takes an int argument, got a bool argument"},
        {R"("target": "..", "op": "SetLevel", "arg": 2.5)", "/components/1/arg",
         "operation \"SetLevel\" takes an int argument, got a number argument"},
        {R"("target": "..", "op": "SetLevel")", "/components/1/arg",
         "operation \"SetLevel\" takes an int argument; a value is required"},
        {R"("target": "..", "op": "SetMute", "arg": "..")", "/components/1/arg",
         "operation \"SetMute\" takes a bool argument, got an entity path argument"},
        {R"("target": "..", "op": "Plain", "arg": 1)", "/components/1/arg",
         "operation \"Plain\" takes no argument, got one"},
        {R"("target": "..", "op": "Pick", "arg": "Nowhere")", "/components/1/arg",
         "no entity at path \"Nowhere\""},
        {R"("target": "../Missing", "op": "Plain")", "/components/1/target",
         "no entity at path \"../Missing\""},
        {R"("target": "..")", "/components/1/op", "a value is required"},
        {R"("target": "..", "op": 3)", "/components/1/op", "expected an operation name, got 3"},
        {R"("target": "..", "op": "SetLevel", "arg": [1])", "/components/1/arg",
         "expected an int, true or false, a number or an entity path, got [1]"},
    };
    for (const LoadErrorCase& c : cases) {
        test::UiWorld w;
        EXPECT_FALSE(w.Load(Hud(ButtonAt(0, "B", c.fields)))) << c.fields;
        std::string want =
            std::string("scenes/Test.json: /entities/0/children/0") + c.where + ": " + c.message;
        EXPECT_NE(w.Errors().find(want), std::string::npos)
            << "wanted: " << want << "\ngot: " << w.Errors();
        EXPECT_EQ(w.errors.size(), 1u) << w.Errors();
        EXPECT_EQ(w.world.Find("HUD"), nullptr);
    }
}

struct ButtonRow : ::testing::Test {
    test::UiWorld w;
    Button* level = nullptr;
    void SetUp() override {
        ASSERT_TRUE(
            w.Load(Hud(ButtonAt(0, "Plain", R"("target": "..", "op": "Plain")") + "," +
                       ButtonAt(1, "Level", R"("target": "..", "op": "SetLevel", "arg": 1)"))))
            << w.Errors();
        level = w.world.Find("HUD/Level")->GetComponent<Button>();
        ASSERT_NE(level, nullptr);
    }
    const Calls& calls() { return w.RecorderOf("HUD").calls; }
};

TEST_F(ButtonRow, APressOutsideEveryButtonReachesNone) {
    w.Click({250, 25});
    w.Click({50, 300});
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(w.world.Get<UiSystem>()->HitTest({250, 25}), nullptr);
}

TEST_F(ButtonRow, OnlyAReleaseOnTheSameButtonClicks) {
    w.input.PointerDown(Slot(1));
    w.Step();
    w.input.PointerMove(Slot(0));
    w.input.PointerUp(Slot(0));
    w.Step();
    // Pressed on one button, released on another: neither clicks.
    EXPECT_TRUE(calls().empty());
    w.input.PointerDown({260, 25});
    w.input.PointerUp(Slot(1));
    w.Step();
    EXPECT_TRUE(calls().empty());
    w.Click(Slot(1));
    EXPECT_EQ(calls(), (Calls{"SetLevel 1"}));
}

TEST_F(ButtonRow, ShrinksWhilePressedAndKeepsReleasesInsideItsFullRect) {
    Transform& t = level->GetEntity().GetTransform();
    w.input.PointerDown(Slot(1));
    w.Step();
    EXPECT_TRUE(level->IsPressed());
    EXPECT_FLOAT_EQ(t.LocalScale().x, Button::kPressedScale);
    EXPECT_FLOAT_EQ(t.LocalScale().y, Button::kPressedScale);
    // Just inside the right edge of the full-size button, outside the shrunken one.
    w.input.PointerUp({199, 49});
    w.Step();
    EXPECT_FALSE(level->IsPressed());
    EXPECT_FLOAT_EQ(t.LocalScale().x, 1);
    EXPECT_EQ(calls(), (Calls{"SetLevel 1"}));
}

TEST_F(ButtonRow, InactiveOrNonInteractableButtonsDoNotClick) {
    level->SetInteractable(false);
    w.Click(Slot(1));
    EXPECT_TRUE(calls().empty());
    level->SetInteractable(true);

    w.input.PointerDown(Slot(1));
    w.Step();
    level->GetEntity().SetActive(false);
    EXPECT_FLOAT_EQ(level->GetEntity().GetTransform().LocalScale().x, 1);
    level->GetEntity().SetActive(true);
    w.input.PointerUp(Slot(1));
    w.Step();
    EXPECT_TRUE(calls().empty());

    w.world.Find("HUD")->SetActive(false);
    w.Click(Slot(0));
    EXPECT_TRUE(calls().empty());
}

TEST(Button, TheTopmostOfOverlappingButtonsTakesThePress) {
    test::UiWorld w;
    std::string buttons = ButtonAt(0, "Under", R"("target": "..", "op": "SetLevel", "arg": 1)") +
                          "," +
                          ButtonAt(0, "Over", R"("target": "..", "op": "SetLevel", "arg": 2)");
    std::string board = R"(, {"name": "Board", "components": [{"type": "Canvas", "order": 5}],
        "children": [{"name": "Dim", "active": false, "components": [
          {"type": "UIRect", "size": [800, 480]}, {"type": "Image", "blockPointer": true}]}]})";
    ASSERT_TRUE(w.Load(Hud(buttons, board))) << w.Errors();
    w.Click(Slot(0));
    EXPECT_EQ(w.RecorderOf("HUD").calls, (Calls{"SetLevel 2"}));
    // The dimming overlay of a board on a higher canvas swallows presses.
    w.world.Find("Board/Dim")->SetActive(true);
    w.Click(Slot(0));
    EXPECT_EQ(w.RecorderOf("HUD").calls, (Calls{"SetLevel 2"}));
}

TEST(Button, BuiltFromCodeCallsTheOperationSet) {
    test::UiWorld w;
    ASSERT_TRUE(w.Load(Hud("")));
    Entity* b = w.world.NewEntity("B");
    b->SetParent(w.world.Find("HUD"), false);
    b->Add<UiRect>().SetSize({800, 480});
    OpArg arg;
    arg.kind = OpArg::Kind::Int;
    arg.i = 12;
    b->Add<Button>().SetOperation(w.world.Find("HUD"), "SetLevel", arg);
    w.world.MakeLiveAll({b});
    w.Click({400, 240});
    EXPECT_EQ(w.RecorderOf("HUD").calls, (Calls{"SetLevel 12"}));
}

struct PlayField : ::testing::Test {
    test::UiWorld w;
    void SetUp() override {
        ASSERT_TRUE(w.Load(Hud(R"({"name": "Field", "components": [
            {"type": "UIRect", "anchor": [0, 1], "pivot": [0, 1], "size": [800, 240]},
            {"type": "PointerArea", "target": "..", "onPress": "DetectTouch",
             "onRelease": "LostTouch"}]})")))
            << w.Errors();
    }
    const Calls& calls() { return w.RecorderOf("HUD").calls; }
};

TEST_F(PlayField, ReportsPressInsideAndReleaseAnywhere) {
    w.Click({400, 100});
    EXPECT_TRUE(calls().empty());
    w.input.PointerDown({400, 400});
    w.Step();
    EXPECT_EQ(calls(), (Calls{"DetectTouch"}));
    w.input.PointerMove({400, 20});
    w.input.PointerUp({400, 20});
    w.Step();
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

TEST_F(PlayField, ReleaseStillComesWhenTheAreaWentInactiveMeanwhile) {
    w.input.PointerDown({100, 300});
    w.Step();
    w.world.Find("HUD/Field")->SetActive(false);
    w.input.PointerUp({100, 300});
    w.Step();
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
    w.Click({100, 300});
    EXPECT_EQ(calls(), (Calls{"DetectTouch", "LostTouch"}));
}

TEST_F(PlayField, AnAreaDestroyedWhileHeldIsForgotten) {
    w.input.PointerDown({100, 300});
    w.Step();
    w.world.Destroy(w.world.Find("HUD/Field"));
    w.Step();
    EXPECT_EQ(w.world.Get<UiSystem>()->PressedElement(), nullptr);
    w.input.PointerUp({100, 300});
    w.Step();
    EXPECT_EQ(calls(), (Calls{"DetectTouch"}));
}

TEST(PointerArea, AnUnknownOperationIsALoadError) {
    test::UiWorld w;
    EXPECT_FALSE(w.Load(Hud(R"({"name": "Field", "components": [
        {"type": "PointerArea", "target": "..", "onPress": "DetectTouch", "onRelease": "LostTuch"}]})")));
    EXPECT_NE(w.Errors().find("/entities/0/children/0/components/0/onRelease: no operation "
                              "\"LostTuch\" on entity 'HUD'"),
              std::string::npos)
        << w.Errors();
}

}  // namespace
}  // namespace hw
