#include "engine/ui/TextPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/ui/FontCache.h"

namespace hw {
namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The label's default outline and shadow colours, as bytes.
constexpr Rgba8 kEdge{20, 26, 43, 255};
constexpr Rgba8 kShadow{0, 0, 0, 128};
constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kGold{255, 201, 60, 255};

// A style as a label at `fontSize` reference pixels with these settings has it at
// `scale` output pixels per reference pixel.
TextStyle Style(float scale, float fontSize, float outline, Rgba8 fill, TextAlign align,
                float shadow = 0) {
    TextStyle s;
    s.pixelSize = static_cast<int>(std::lround(fontSize * scale));
    s.outline = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * scale))) : 0;
    s.shadowX = s.shadowY = static_cast<int>(std::lround(shadow * scale));
    s.fill = fill;
    s.edge = kEdge;
    s.shadow = kShadow;
    s.align = align;
    return s;
}

// "" when both pictures have the same size, place and bytes (the transparent border
// included), else what differs first.
std::string Difference(const TextPicture& a, const TextPicture& b) {
    char buf[160];
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.ContentX() != b.ContentX() ||
        a.ContentY() != b.ContentY() || a.ContentW() != b.ContentW() ||
        a.ContentH() != b.ContentH()) {
        std::snprintf(buf, sizeof buf, "size %dx%d content %d,%d %dx%d against %dx%d %d,%d %dx%d",
                      a.Width(), a.Height(), a.ContentX(), a.ContentY(), a.ContentW(),
                      a.ContentH(), b.Width(), b.Height(), b.ContentX(), b.ContentY(),
                      b.ContentW(), b.ContentH());
        return buf;
    }
    int differing = 0;
    std::string first;
    for (int y = 0; y <= a.Height(); ++y)
        for (int x = 0; x <= a.Width(); ++x) {
            uint32_t pa = a.Pixels()[y * a.Pitch() + x], pb = b.Pixels()[y * b.Pitch() + x];
            if (pa == pb) continue;
            if (differing++ == 0) {
                std::snprintf(buf, sizeof buf, "at %d,%d %08x against %08x", x, y, pa, pb);
                first = buf;
            }
        }
    return differing ? std::to_string(differing) + " pixels differ, first " + first : "";
}

int OpaquePixels(const TextPicture& p) {
    int n = 0;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) n += (p.Pixels()[y * p.Pitch() + x] >> 24) == 255;
    return n;
}

struct Fonts {
    Log log;
    FontCache cache{kRegular, kBold};
    Fonts() { log.SetEcho(false); }
};

struct Case {
    const char* text;
    TextStyle style;
    int glyphLines;  // lines that must come from kept glyphs
};

void ExpectTheLibrarysPicture(Fonts& fonts, const std::vector<Case>& cases) {
    TextPicture fromGlyphs, fromLibrary;
    for (const Case& c : cases) {
        std::string what = std::string("\"") + c.text + "\" at " +
                           std::to_string(c.style.pixelSize) + " px, outline " +
                           std::to_string(c.style.outline) + ", shadow " +
                           std::to_string(c.style.shadowX) + (c.style.bold ? ", bold" : "");
        ASSERT_TRUE(fromLibrary.Compose(fonts.cache, fonts.log, c.text, c.style,
                                        TextPicture::Lines::Library))
            << what;
        // One picture serves every case, so what a longer text left must not show.
        ASSERT_TRUE(fromGlyphs.Compose(fonts.cache, fonts.log, c.text, c.style)) << what;
        EXPECT_EQ(fromLibrary.GlyphLines(), 0) << what;
        EXPECT_EQ(fromGlyphs.GlyphLines(), c.glyphLines) << what;
        EXPECT_EQ(Difference(fromGlyphs, fromLibrary), "") << what;
        EXPECT_GT(OpaquePixels(fromGlyphs), 0) << what;
    }
    EXPECT_TRUE(fonts.log.Entries().empty());
}

// The battle's labels that change while it is played, with their sizes, colours,
// outlines and shadows, at the reference size, the default window's and a larger one.
TEST(TextPicture, TheBattleLabelsFromGlyphsAreTheLibrarysPicturesByteForByte) {
    Fonts fonts;
    std::vector<Case> cases;
    for (float scale : {1.0f, 1.6f, 2.25f}) {
        TextStyle coins = Style(scale, 28, 2, kGold, TextAlign::Left);
        TextStyle wall = Style(scale, 28, 2, kWhite, TextAlign::Left);
        TextStyle score = Style(scale, 24, 2, kWhite, TextAlign::Center);
        TextStyle result = Style(scale, 26, 1, kWhite, TextAlign::Center);
        TextStyle stage = Style(scale, 64, 3, kGold, TextAlign::Center, 3);
        for (const char* n : {"1234567890", "0", "120", "7", "99999", "12.5", "1.234568E+07",
                              "-250", "4711", "88"})
            cases.push_back({n, coins, 1});
        for (const char* n : {"100", "42", "0", "-3", "19"}) cases.push_back({n, wall, 1});
        for (const char* n : {"SCORE\n0", "SCORE\n1000", "SCORE\n123456", "SCORE\n1.5E+07"})
            cases.push_back({n, score, 2});
        cases.push_back({"SCORE\n98765", result, 2});
        for (const char* n : {"Stage 1", "Stage 2", "Stage 10"}) cases.push_back({n, stage, 1});
    }
    ExpectTheLibrarysPicture(fonts, cases);
}

// Lines of every width and every printable character, aligned three ways: each line
// is drawn exactly, from glyphs or by the library, and lines of figures from glyphs.
TEST(TextPicture, EveryPrintableCharacterIsDrawnAsTheLibraryDrawsIt) {
    Fonts fonts;
    std::string all;
    for (char c = 32; c < 127; ++c) all += c;
    std::vector<Case> cases;
    std::vector<TextStyle> styles = {Style(1, 16, 0, kWhite, TextAlign::Left),
                                     Style(1, 22, 1, kGold, TextAlign::Right),
                                     Style(1.6f, 30, 2, kWhite, TextAlign::Center, 2)};
    styles[0].bold = false;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < all.size(); i += 8) texts.push_back(all.substr(i, 8));
    for (const TextStyle& s : styles) {
        for (const std::string& t : texts) cases.push_back({t.c_str(), s, -1});
        cases.push_back({"0123456789\n-.+E\n7", s, 3});
        cases.push_back({"5\n\n1000000", s, 2});
    }
    TextPicture fromGlyphs, fromLibrary;
    for (const Case& c : cases) {
        ASSERT_TRUE(fromLibrary.Compose(fonts.cache, fonts.log, c.text, c.style,
                                        TextPicture::Lines::Library));
        ASSERT_TRUE(fromGlyphs.Compose(fonts.cache, fonts.log, c.text, c.style));
        EXPECT_EQ(Difference(fromGlyphs, fromLibrary), "")
            << '"' << c.text << "\" at " << c.style.pixelSize;
        if (c.glyphLines >= 0) {
            EXPECT_EQ(fromGlyphs.GlyphLines(), c.glyphLines) << c.text;
        }
    }
}

// Glyphs that reach left of their pen position (regular T, Y, J, j), a kerned pair
// (A V), a character outside ASCII: the library draws those lines, and a label
// mixing them with a number still matches the library's picture.
TEST(TextPicture, LinesTheGlyphsCannotDrawExactlyAreLeftToTheLibrary) {
    Fonts fonts;
    TextStyle regular = Style(1, 16, 0, kWhite, TextAlign::Center);
    regular.bold = false;
    TextStyle bold = Style(1, 24, 2, kGold, TextAlign::Left, 2);
    ASSERT_NE(TTF_GetFontKerningSizeGlyphs32(fonts.cache.Get(fonts.log, true, 24, 0), 'A', 'V'),
              0);
    ExpectTheLibrarysPicture(fonts, {{"Toy", regular, 0},
                                     {"jump 12", regular, 0},
                                     {"AVA", bold, 0},
                                     {"caf\xc3\xa9", bold, 0},
                                     {"Tj\n250", regular, 1},
                                     {"AV\n3\nx\xc3\xa9y", bold, 1}});
}

TEST(TextPicture, NothingToDrawOrNoFontGivesAnEmptyPicture) {
    Fonts fonts;
    TextPicture p;
    ASSERT_TRUE(p.Compose(fonts.cache, fonts.log, "250", Style(1, 24, 2, kWhite, TextAlign::Left)));
    EXPECT_FALSE(p.Compose(fonts.cache, fonts.log, "\n", Style(1, 24, 2, kWhite, TextAlign::Left)));
    EXPECT_EQ(p.Width(), 0);

    Log log;
    log.SetEcho(false);
    FontCache missing("/nonexistent/regular.ttf", "/nonexistent/bold.ttf");
    EXPECT_FALSE(p.Compose(missing, log, "250", Style(1, 24, 0, kWhite, TextAlign::Left)));
    EXPECT_EQ(p.Height(), 0);
}


// The kept glyphs copy the placement of one version of the font library. With
// another version linked, every line is drawn by the library itself, which is its
// own picture by definition.
TEST(TextPicture, AnotherFontLibraryVersionDrawsEveryLineItself) {
    struct Version {
        int major, minor, patch;
        bool copied;
    };
    for (const Version v : {Version{2, 20, 1, true}, Version{2, 20, 2, false},
                            Version{2, 22, 0, false}, Version{3, 0, 0, false},
                            Version{2, 0, 18, false}})
        EXPECT_EQ(FontCache::PlacementCopied(v.major, v.minor, v.patch), v.copied)
            << v.major << "." << v.minor << "." << v.patch;

    Fonts fonts;
    fonts.cache.TrustGlyphs(false);
    TextPicture asked, library;
    const TextStyle coins = Style(1.6f, 28, 2, kGold, TextAlign::Left);
    ASSERT_TRUE(asked.Compose(fonts.cache, fonts.log, "1234\n567", coins));
    ASSERT_TRUE(library.Compose(fonts.cache, fonts.log, "1234\n567", coins,
                                TextPicture::Lines::Library));
    EXPECT_EQ(asked.GlyphLines(), 0);
    EXPECT_EQ(Difference(asked, library), "");
}


// The page carries the fonts cut to the characters the game can draw (web/font_subset.py).
// The page's font library has no text shaper: it draws a text from each glyph's picture and
// metrics and each pair's kerning, and those are the same from the cut fonts as from the whole
// ones for every kept character and pair, bold and regular, at the game's sizes and outlines.
TEST(TextPicture, ThePagesCutFontsHoldTheWholeFontsGlyphsAndKerning) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(HW_TEST_FIXTURES) / ".." / "..";
    const fs::path cut = fs::temp_directory_path() / ("hw-cut-fonts-" + std::to_string(::getpid()));
    const std::string command = "python3 '" + (source / "web" / "font_subset.py").string() + "' '" +
                                source.string() + "' /usr/share/fonts/truetype/dejavu '" +
                                cut.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream charsFile(cut / "chars.txt");
    std::string chars((std::istreambuf_iterator<char>(charsFile)), std::istreambuf_iterator<char>());
    while (!chars.empty() && chars.back() == '\n') chars.pop_back();
    // Every printable ASCII character at least, so numbers and names always draw.
    for (char c = 32; c < 127; ++c) ASSERT_NE(chars.find(c), std::string::npos) << c;
    EXPECT_LT(fs::file_size(cut / "DejaVuSans.ttf"), fs::file_size(kRegular) / 4);

    Fonts whole;
    Log log;
    log.SetEcho(false);
    FontCache cutFonts((cut / "DejaVuSans.ttf").string(), (cut / "DejaVuSans-Bold.ttf").string());
    struct Size {
        bool bold;
        int pixels, outline;
    };
    int kernedPairs = 0;
    for (const Size& z : {Size{false, 16, 0}, Size{true, 22, 1}, Size{true, 45, 3}, Size{true, 144, 7}}) {
        TTF_Font* a = whole.cache.Get(whole.log, z.bold, z.pixels, z.outline);
        TTF_Font* b = cutFonts.Get(log, z.bold, z.pixels, z.outline);
        ASSERT_TRUE(a && b);
        const std::string at = " at " + std::to_string(z.pixels) + (z.bold ? " bold" : "");
        for (unsigned char c : chars) {
            int ma[5], mb[5];
            ASSERT_EQ(TTF_GlyphMetrics32(a, c, &ma[0], &ma[1], &ma[2], &ma[3], &ma[4]), 0);
            ASSERT_EQ(TTF_GlyphMetrics32(b, c, &mb[0], &mb[1], &mb[2], &mb[3], &mb[4]), 0) << c << at;
            EXPECT_TRUE(std::equal(ma, ma + 5, mb)) << '\'' << c << '\'' << at;
            SDL_Surface* pa = TTF_RenderGlyph32_Blended(a, c, SDL_Color{255, 255, 255, 255});
            SDL_Surface* pb = TTF_RenderGlyph32_Blended(b, c, SDL_Color{255, 255, 255, 255});
            ASSERT_TRUE(pa && pb) << c << at;
            bool same = pa->w == pb->w && pa->h == pb->h;
            for (int y = 0; same && y < pa->h; ++y)
                same = std::memcmp(static_cast<const char*>(pa->pixels) + y * pa->pitch,
                                   static_cast<const char*>(pb->pixels) + y * pb->pitch,
                                   static_cast<std::size_t>(pa->w) * 4) == 0;
            EXPECT_TRUE(same) << "the picture of '" << c << "'" << at;
            SDL_FreeSurface(pa);
            SDL_FreeSurface(pb);
            for (unsigned char d : chars) {
                const int k = TTF_GetFontKerningSizeGlyphs32(a, c, d);
                kernedPairs += k != 0;
                EXPECT_EQ(TTF_GetFontKerningSizeGlyphs32(b, c, d), k) << c << d << at;
            }
        }
    }
    // The whole fonts do kern pairs of these characters (A V, T o, ...): the check saw some.
    EXPECT_GT(kernedPairs, 100);
    EXPECT_TRUE(log.Entries().empty());
    fs::remove_all(cut);
}

}  // namespace
}  // namespace hw
