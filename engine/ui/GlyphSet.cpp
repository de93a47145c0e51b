#include "engine/ui/GlyphSet.h"

#include <algorithm>

namespace hw {

GlyphSet::~GlyphSet() {
    for (Glyph& g : glyphs_)
        if (g.surface) SDL_FreeSurface(g.surface);
}

const GlyphSet::Glyph* GlyphSet::Get(unsigned char c) {
    if (c < kFirst || c > kLast) return nullptr;
    Glyph& g = glyphs_[c - kFirst];
    if (g.state == State::Unknown) {
        g.state = State::Unusable;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        // A glyph reaching left of its pen position moves the whole line in the
        // library's layout, so it cannot simply be placed at its advance.
        if (TTF_GlyphMetrics32(font_, c, &minX, &maxX, &minY, &maxY, &advance) == 0 && minX >= 0) {
            SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, c, colour_);
            if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
                s = converted;
            }
            if (s) {
                g.surface = s;
                g.advance = advance;
                g.state = State::Usable;
            }
        }
    }
    return g.state == State::Usable ? &g : nullptr;
}

bool GlyphSet::Kerned(unsigned char a, unsigned char b) {
    if (kerning_.empty()) kerning_.assign(static_cast<std::size_t>(kCount * kCount), 0);
    uint8_t& k = kerning_[static_cast<std::size_t>((a - kFirst) * kCount + (b - kFirst))];
    if (k == 0) k = TTF_GetFontKerningSizeGlyphs32(font_, a, b) != 0 ? 2 : 1;
    return k == 2;
}

bool GlyphSet::Measure(std::string_view line, Size* size) {
    // A number gains figures one by one as it changes: all ten come with the first
    // line, so a score reaching its first 9 mid-battle finds the glyph made.
    if (!figuresMade_) {
        figuresMade_ = true;
        for (unsigned char c = '0'; c <= '9'; ++c) Get(c);
    }
    int x = 0, right = 0, h = 0;
    unsigned char previous = 0;
    for (char ch : line) {
        auto c = static_cast<unsigned char>(ch);
        const Glyph* g = Get(c);
        if (!g || (previous && Kerned(previous, c))) return false;
        right = std::max(right, x + g->surface->w);
        h = std::max(h, g->surface->h);
        x += g->advance;
        previous = c;
    }
    *size = {right, h};
    return right > 0 && h > 0;
}

void GlyphSet::Draw(std::string_view line, Size size, uint32_t* pixels, int pitch) const {
    // Every pixel carries the colour, as the library's lines do; only alpha differs.
    const uint32_t rgb = (uint32_t{colour_.r} << 16) | (uint32_t{colour_.g} << 8) | colour_.b;
    for (int y = 0; y < size.h; ++y) std::fill_n(pixels + y * pitch, size.w, rgb);
    int x = 0;
    for (char ch : line) {
        const Glyph& g = glyphs_[static_cast<unsigned char>(ch) - kFirst];
        const SDL_Surface* s = g.surface;
        const int w = std::min(s->w, size.w - x), h = std::min(s->h, size.h);
        for (int y = 0; y < h; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            uint32_t* dst = pixels + y * pitch + x;
            for (int i = 0; i < w; ++i) dst[i] |= src[i];
        }
        x += g.advance;
    }
}

}  // namespace hw
