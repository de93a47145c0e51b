#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace hw {
namespace {

void ExpectRect(const Rect& r, Rect want, const char* what) {
    EXPECT_FLOAT_EQ(r.x, want.x) << what;
    EXPECT_FLOAT_EQ(r.y, want.y) << what;
    EXPECT_FLOAT_EQ(r.w, want.w) << what;
    EXPECT_FLOAT_EQ(r.h, want.h) << what;
}

struct LayoutCase {
    const char* name;
    Vec2 anchor, pivot, position, size;
    Rect want;
};

TEST(UiLayout, AnchorPivotAndOffsetPlaceARectOnTheReferenceScreen) {
    const LayoutCase cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 215, 100, 50}},
        {"bottom-left", {0, 0}, {0, 0}, {10, 20}, {30, 40}, {10, 20, 30, 40}},
        {"top-right", {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {690, 420, 100, 50}},
        {"top centre", {0.5f, 1}, {0.5f, 1}, {0, -8}, {200, 60}, {300, 412, 200, 60}},
        {"pivot off anchor", {1, 0}, {0, 0}, {0, 0}, {20, 20}, {800, 0, 20, 20}},
    };
    test::UiWorld w;
    Entity* root = w.world.NewEntity("Canvas");
    root->Add<Canvas>();
    Entity* e = w.world.NewEntity("E");
    e->SetParent(root, false);
    UiRect& r = e->Add<UiRect>();
    for (const LayoutCase& c : cases) {
        r.SetAnchor(c.anchor);
        r.SetPivot(c.pivot);
        r.SetPosition(c.position);
        r.SetSize(c.size);
        ExpectRect(r.ScreenRect(), c.want, c.name);
    }
}

struct NestedUi : ::testing::Test {
    test::UiWorld w;
    Entity* panel = nullptr;
    Entity* group = nullptr;
    Entity* icon = nullptr;
    void SetUp() override {
        ASSERT_TRUE(w.Load(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
            {"name": "Panel", "components": [{"type": "UIRect", "anchor": [1, 1], "pivot": [1, 1],
                "position": [-10, -10], "size": [100, 50]}],
             "children": [{"name": "Group", "children": [
                {"name": "Icon", "components": [{"type": "UIRect", "anchor": [0, 0],
                    "pivot": [0, 0], "position": [5, 5], "size": [20, 20]}]}]}]}]})"))
            << w.Errors();
        panel = w.world.Find("HUD/Panel");
        group = w.world.Find("HUD/Panel/Group");
        icon = w.world.Find("HUD/Panel/Group/Icon");
        ASSERT_TRUE(panel && group && icon);
    }
};

TEST_F(NestedUi, ChildrenLayOutInTheirParentsRect) {
    ExpectRect(UiRect::ScreenRectOf(*panel), {690, 420, 100, 50}, "panel");
    // An entity without a UIRect passes its parent's rect on.
    ExpectRect(UiRect::ScreenRectOf(*group), {690, 420, 100, 50}, "group");
    ExpectRect(UiRect::ScreenRectOf(*icon), {695, 425, 20, 20}, "icon");
    ExpectRect(UiRect::ScreenRectOf(*w.world.Find("HUD")), {0, 0, 800, 480}, "canvas");
}

TEST_F(NestedUi, ScaleShrinksAboutThePivotAndCarriesToChildren) {
    panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    // The pivot (the panel's top-right corner at 790, 470) stays where it is.
    ExpectRect(UiRect::ScreenRectOf(*panel), {740, 445, 50, 25}, "panel");
    ExpectRect(UiRect::ScreenRectOf(*icon), {742.5f, 447.5f, 10, 10}, "icon");
}

TEST_F(NestedUi, BadLayoutFieldsAreLoadErrors) {
    EXPECT_FALSE(w.Load(R"({"name": "HUD", "components": [
        {"type": "Canvas", "order": 5000},
        {"type": "UIRect", "anchor": [1], "sizes": [1, 1]}]})"));
    std::string all = w.Errors();
    EXPECT_NE(all.find("/entities/0/components/0/order: expected a value between -1000 and 1000"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("/entities/0/components/1/anchor: expected [x, y]"), std::string::npos)
        << all;
    EXPECT_NE(all.find("/entities/0/components/1/sizes: unknown key"), std::string::npos) << all;
}

// Two canvases overlap; the one with the higher order is on top even though it
// comes first in the file, and in one tree children draw over their parents.
TEST(UiOrder, CanvasesDrawByOrderAndTreesParentsFirst) {
    test::UiWorld w;
    const char* full =
        R"("components": [{"type": "UIRect", "size": [800, 480]}, {"type": "Image"}])";
    ASSERT_TRUE(
        w.Load(std::string(R"({"name": "Boards", "components": [{"type": "Canvas", "order": 10}],
          "children": [{"name": "Board", )") +
               full + R"(, "children": [{"name": "Title", )" + full +
               R"(}]}]},
        {"name": "HUD", "components": [{"type": "Canvas", "order": 0}],
          "children": [{"name": "Score", )" +
               full + "}]}"))
        << w.Errors();
    UiSystem* ui = w.world.Get<UiSystem>();
    ASSERT_NE(ui, nullptr);
    std::vector<std::string> names;
    for (UiElement* e : ui->DrawOrder()) names.push_back(e->GetEntity().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Score", "Board", "Title"}));

    w.world.Find("Boards/Board")->SetActive(false);
    names.clear();
    for (UiElement* e : ui->DrawOrder()) names.push_back(e->GetEntity().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Score"}));
    EXPECT_EQ(ui->ElementCount(), 1u);
}

TEST(UiImage, FillAmountIsClamped) {
    Image image;
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-1, 0}, {2, 1},
                                             {1, 1},       {0, 0},  {std::nanf(""), 0}};
    for (auto [in, want] : cases) {
        image.SetFillAmount(in);
        EXPECT_FLOAT_EQ(image.FillAmount(), want) << in;
    }
}

TEST(UiImage, FillFieldsAreChecked) {
    test::UiWorld w;
    EXPECT_FALSE(w.Load(R"({"name": "HUD", "components": [
        {"type": "Image", "fillAmount": 1.5, "fillMethod": "radial"}]})"));
    std::string all = w.Errors();
    EXPECT_NE(all.find("/entities/0/components/0/fillAmount: expected a value between 0 and 1"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("/entities/0/components/0/fillMethod: expected one of none, radial360"),
              std::string::npos)
        << all;
}

float PolygonArea(const Vec2* p, int n) {
    float a = 0;
    for (int i = 0; i < n; ++i) {
        Vec2 u = p[i], v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

// On a square every eighth of a turn covers an eighth of the area, so the
// slice's area says whether the fan goes the right way round and stops right.
TEST(UiImage, RadialFanCoversTheSliceClockwiseFromTheTop) {
    Rect square{100, 100, 80, 80};
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}) {
        Vec2 fan[Image::kMaxFanPoints];
        int n = Image::RadialFan(square, amount, fan);
        ASSERT_GE(n, 3);
        ASSERT_LE(n, Image::kMaxFanPoints);
        EXPECT_NEAR(PolygonArea(fan, n), amount * 80 * 80, 1.0f) << amount;
    }
    Vec2 fan[Image::kMaxFanPoints];
    int n = Image::RadialFan(square, 0.25f, fan);
    // Centre, top middle, top-right corner, right middle: the first quarter is the top-right one.
    ASSERT_EQ(n, 4);
    EXPECT_FLOAT_EQ(fan[1].x, 140);
    EXPECT_FLOAT_EQ(fan[1].y, 180);
    EXPECT_FLOAT_EQ(fan[3].x, 180);
    EXPECT_NEAR(fan[3].y, 140, 1e-3);
}

}  // namespace
}  // namespace hw
