#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/Label.h"
#include "tests/engine/ui/UiTestWorld.h"
#include "tests/support/AllocCounter.h"

namespace hw {
namespace {

TEST(Label, LoadsItsFields) {
    test::UiWorld w;
    ASSERT_TRUE(w.Load(R"({"name": "Score", "components": [{"type": "UIRect"},
        {"type": "Label", "text": "SCORE\n250", "fontSize": 30, "color": "#ffc93c",
         "align": "left", "valign": "top", "bold": false, "outline": 2, "shadow": [2, -2]}]})"))
        << w.Errors();
    Label* l = w.world.Find("Score")->GetComponent<Label>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Text(), "SCORE\n250");
    EXPECT_FLOAT_EQ(l->FontSize(), 30);
    EXPECT_EQ(l->GetAlign(), Label::Align::Left);
    EXPECT_EQ(l->GetVAlign(), Label::VAlign::Top);
    EXPECT_NEAR(l->GetColor().r, 1.0f, 1e-6);
    EXPECT_NEAR(l->GetColor().g, 201 / 255.0f, 1e-6);

    EXPECT_FALSE(w.Load(R"({"name": "Bad", "components": [
        {"type": "Label", "align": "middle", "fontSize": 0}]})"));
    EXPECT_NE(
        w.Errors().find("/entities/0/components/0/align: expected one of left, center, right"),
        std::string::npos)
        << w.Errors();
    EXPECT_NE(w.Errors().find("/entities/0/components/0/fontSize: expected a value above 0"),
              std::string::npos)
        << w.Errors();
}

TEST(Label, SetTextWithTheSameTextChangesNothing) {
    Label l;
    l.SetText("SCORE\n250");
    uint32_t v = l.TextVersion();
    l.SetText(std::string("SCORE\n") + "250");
    EXPECT_EQ(l.TextVersion(), v);
    l.SetText("SCORE\n260");
    EXPECT_NE(l.TextVersion(), v);
    EXPECT_EQ(l.Text(), "SCORE\n260");
}

TEST(Label, SetTextReusesTheCapacityItHas) {
    Label l;
    l.SetText("a text long enough to live on the heap, not in the string");
    test::AllocCounter count;
    l.SetText("SCORE\n1234567");
    l.SetText("short");
    l.SetText("another text that still fits the same buffer");
    EXPECT_EQ(count.Allocations(), 0);
    EXPECT_EQ(l.Text(), "another text that still fits the same buffer");
}

TEST(FontCache, AMissingFontFileIsLoggedOnceAndGivesNoFont) {
    Log log;
    log.SetEcho(false);
    FontCache fonts("/nonexistent/regular.ttf", "/nonexistent/bold.ttf");
    EXPECT_EQ(fonts.Get(log, true, 24, 0), nullptr);
    EXPECT_EQ(fonts.Get(log, true, 24, 0), nullptr);
    EXPECT_EQ(fonts.Get(log, true, 30, 2), nullptr);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains("/nonexistent/bold.ttf"));
}

TEST(FontCache, OpensEachSizeOnce) {
    Log log;
    log.SetEcho(false);
    FontCache fonts("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    TTF_Font* a = fonts.Get(log, true, 24, 0);
    ASSERT_NE(a, nullptr) << (log.Entries().empty() ? "" : log.Entries()[0].text);
    EXPECT_EQ(fonts.Get(log, true, 24, 0), a);
    EXPECT_NE(fonts.Get(log, true, 24, 2), a);
    EXPECT_NE(fonts.Get(log, false, 24, 0), a);
    EXPECT_EQ(TTF_FontHeight(fonts.Get(log, true, 48, 0)) > TTF_FontHeight(a), true);
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace hw
