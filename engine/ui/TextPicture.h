// The picture of a label's text: its lines' shadows, outlines and fills laid over one
// another in an ARGB8888 canvas the picture keeps, so drawing a new number reuses the
// memory of the longest text it ever held. Lines that the font's kept glyphs can draw
// exactly come from them; the others are rendered by the font library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The font library's pictures, kept by pointer only: the header needs none of it.
struct SDL_Surface;

namespace hw {

class FontCache;
class Log;

enum class TextAlign { Left, Center, Right };

// A colour of 8-bit channels, alpha included.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct TextStyle {
    bool bold = true;
    int pixelSize = 24;
    int outline = 0;               // pixels of edge around every glyph; 0 for none
    int shadowX = 0, shadowY = 0;  // pixels, y running downwards; 0, 0 for no shadow
    Rgba8 fill{255, 255, 255, 255};
    Rgba8 edge{0, 0, 0, 255};
    Rgba8 shadow{0, 0, 0, 128};
    TextAlign align = TextAlign::Center;  // of lines narrower than the widest
};

class TextPicture {
  public:
    TextPicture() = default;
    TextPicture(const TextPicture&) = delete;
    TextPicture& operator=(const TextPicture&) = delete;

    // Glyphs: from the font's kept glyphs wherever that gives the library's picture.
    // Library: every line by the font library, as the reference the glyphs must match.
    enum class Lines { Glyphs, Library };
    // Composes the text ("\n" starts a line). False, with an empty picture, without a
    // font or when nothing is visible.
    bool Compose(FontCache& fonts, Log& log, std::string_view text, const TextStyle& style,
                 Lines lines = Lines::Glyphs);

    int Width() const { return w_; }
    int Height() const { return h_; }
    // Width() x Height() pixels in rows of Pitch() pixels. One transparent column and row
    // lie past the picture, so a texture filtered at its edge blends in nothing that a
    // longer text left behind.
    const uint32_t* Pixels() const { return canvas_.data(); }
    int Pitch() const { return w_ + 1; }
    // Where the text itself sits in the picture (the shadow pads it), in pixels.
    int ContentX() const { return contentX_; }
    int ContentY() const { return contentY_; }
    int ContentW() const { return contentW_; }
    int ContentH() const { return contentH_; }
    // How many lines of the last Compose came from kept glyphs.
    int GlyphLines() const { return glyphLines_; }

  private:
    struct Line {
        std::string_view text;
        bool glyphs = false;
        int w = 0;  // of its fill
        SDL_Surface* fill = nullptr;
        SDL_Surface* edge = nullptr;
        SDL_Surface* shadow = nullptr;
    };
    void Clear();

    std::vector<uint32_t> canvas_;
    std::vector<uint32_t> scratch_;  // one line of glyphs before it is laid over the canvas
    std::vector<Line> lines_;
    std::string piece_;  // a line for the library, which wants it NUL-terminated
    int w_ = 0, h_ = 0;
    int contentX_ = 0, contentY_ = 0, contentW_ = 0, contentH_ = 0;
    int glyphLines_ = 0;
};

}  // namespace hw
