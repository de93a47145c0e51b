// The glyphs of one font in one colour, each rendered by the font library the first
// time a line needs it and kept. A line drawn from them is the very picture the
// library's blended line renderer makes, byte for byte, so a label whose number
// changes every hit is drawn again without asking the library for new surfaces.
//
// That holds for lines of printable ASCII whose glyphs all start at or right of
// their pen position and whose neighbours are not kerned: the library then places
// each glyph at the whole-pixel sum of the advances before it, and combines the alpha
// of overlapping glyphs with a bitwise or. Any other line is for the library.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hw {

class GlyphSet {
  public:
    GlyphSet(TTF_Font* font, SDL_Color colour) : font_(font), colour_(colour) {}
    ~GlyphSet();
    GlyphSet(const GlyphSet&) = delete;
    GlyphSet& operator=(const GlyphSet&) = delete;

    TTF_Font* Font() const { return font_; }
    SDL_Color Colour() const { return colour_; }

    struct Size {
        int w = 0, h = 0;
    };
    // The size of the line's picture; false when the line cannot be drawn from
    // glyphs exactly (or is empty). Renders the glyphs it has not seen yet.
    bool Measure(std::string_view line, Size* size);
    // Draws a line Measure accepted into w x h pixels of ARGB8888 (pitch in pixels),
    // with the size Measure gave.
    void Draw(std::string_view line, Size size, uint32_t* pixels, int pitch) const;

  private:
    enum class State : uint8_t { Unknown, Usable, Unusable };
    struct Glyph {
        State state = State::Unknown;
        int advance = 0;
        SDL_Surface* surface = nullptr;
    };
    static constexpr int kFirst = 32, kLast = 126, kCount = kLast - kFirst + 1;
    const Glyph* Get(unsigned char c);
    bool Kerned(unsigned char a, unsigned char b);

    TTF_Font* font_;
    SDL_Color colour_;
    std::array<Glyph, kCount> glyphs_{};
    // Per pair of characters: 0 not asked yet, 1 not kerned, 2 kerned. Made on first use.
    std::vector<uint8_t> kerning_;
    bool figuresMade_ = false;
};

}  // namespace hw
