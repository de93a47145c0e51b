#include "engine/ui/TextPicture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ui/FontCache.h"
#include "engine/ui/GlyphSet.h"

namespace hw {

namespace {

SDL_Color Sdl(Rgba8 c) {
    return {c.r, c.g, c.b, c.a};
}

// Pixels of ARGB8888, rows of `pitch` pixels.
struct ConstPixels {
    const uint32_t* px;
    int pitch, w, h;
};

ConstPixels Of(const SDL_Surface* s) {
    return {static_cast<const uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h};
}

// Straight-alpha "over" of src onto dst at (x, y). Done by hand because SDL's
// blitter leaves premultiplied colour on transparent pixels, which darkens the
// anti-aliased edges of the text once more when drawn.
void BlendOver(uint32_t* dst, int dstPitch, int dstW, int dstH, ConstPixels src, int x, int y) {
    for (int sy = 0; sy < src.h; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= dstH) continue;
        const uint32_t* srow = src.px + sy * src.pitch;
        uint32_t* drow = dst + dy * dstPitch;
        for (int sx = 0; sx < src.w; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= dstW) continue;
            uint32_t s = srow[sx], d = drow[dx];
            uint32_t sa = s >> 24, da = d >> 24;
            if (sa == 0) continue;
            uint32_t outA255 = sa * 255 + da * (255 - sa);  // alpha scaled by 255
            if (outA255 == 0) continue;
            auto channel = [&](int shift) {
                uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
                uint32_t num = sc * sa * 255 + dc * da * (255 - sa);
                return (num + outA255 / 2) / outA255;
            };
            uint32_t a = (outA255 + 127) / 255;
            drow[dx] = (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    }
}

// The library's blended output is ARGB8888 already; anything else is converted so the
// compositing above can read it.
SDL_Surface* AsArgb(SDL_Surface* s) {
    if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

// Room for w x h pixels. Grown in whole steps of width, so a count gaining a figure
// mostly still fits.
void Fit(std::vector<uint32_t>& v, int w, int h) {
    constexpr int kStep = 64;
    const auto need = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (v.size() < need)
        v.resize(static_cast<std::size_t>((w + kStep - 1) / kStep * kStep) *
                 static_cast<std::size_t>(h));
}

}  // namespace

void TextPicture::Clear() {
    for (Line& l : lines_) {
        SDL_FreeSurface(l.fill);
        SDL_FreeSurface(l.edge);
        SDL_FreeSurface(l.shadow);
    }
    lines_.clear();
}

bool TextPicture::Compose(FontCache& fonts, Log& log, std::string_view text,
                          const TextStyle& style, Lines how) {
    w_ = h_ = contentX_ = contentY_ = contentW_ = contentH_ = glyphLines_ = 0;
    TTF_Font* fill = fonts.Get(log, style.bold, style.pixelSize, 0);
    TTF_Font* edge =
        style.outline > 0 ? fonts.Get(log, style.bold, style.pixelSize, style.outline) : nullptr;
    if (!fill || (style.outline > 0 && !edge)) return false;
    const bool shadow = (style.shadowX != 0 || style.shadowY != 0) && style.shadow.a > 0;
    TTF_Font* silhouette = edge ? edge : fill;
    const int o = style.outline;

    // The same glyph sets serve every label of that font and colour.
    GlyphSet* fillGlyphs = nullptr;
    GlyphSet* edgeGlyphs = nullptr;
    GlyphSet* shadowGlyphs = nullptr;
    // The kept glyphs are laid out as the font library places them; a library of
    // another version may place them otherwise, and then draws every line itself.
    if (how == Lines::Glyphs && fonts.GlyphsMatchLibrary()) {
        fillGlyphs = &fonts.Glyphs(fill, Sdl(style.fill));
        if (edge) edgeGlyphs = &fonts.Glyphs(edge, Sdl(style.edge));
        if (shadow) shadowGlyphs = &fonts.Glyphs(silhouette, Sdl(style.shadow));
    }
    auto fromGlyphs = [&](std::string_view line, int* w) {
        GlyphSet::Size size;
        if (!fillGlyphs || !fillGlyphs->Measure(line, &size)) return false;
        *w = size.w;
        return (!edgeGlyphs || edgeGlyphs->Measure(line, &size)) &&
               (!shadowGlyphs || shadowGlyphs->Measure(line, &size));
    };

    Clear();
    int maxW = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        Line line;
        line.text = text.substr(start, end - start);
        start = end + 1;
        if (!line.text.empty()) {
            line.glyphs = fromGlyphs(line.text, &line.w);
            if (line.glyphs) {
                ++glyphLines_;
            } else {
                piece_.assign(line.text);
                line.fill = AsArgb(TTF_RenderUTF8_Blended(fill, piece_.c_str(), Sdl(style.fill)));
                if (edge) line.edge = AsArgb(TTF_RenderUTF8_Blended(edge, piece_.c_str(), Sdl(style.edge)));
                if (shadow)
                    line.shadow =
                        AsArgb(TTF_RenderUTF8_Blended(silhouette, piece_.c_str(), Sdl(style.shadow)));
                line.w = line.fill ? line.fill->w : 0;
            }
        }
        maxW = std::max(maxW, line.w);
        lines_.push_back(line);
    }
    if (maxW == 0) {
        Clear();
        return false;
    }

    const int skip = TTF_FontLineSkip(fill), height = TTF_FontHeight(fill);
    const int n = static_cast<int>(lines_.size());
    const int sx = shadow ? style.shadowX : 0, sy = shadow ? style.shadowY : 0;
    contentW_ = maxW + 2 * o;
    contentH_ = skip * (n - 1) + height + 2 * o;
    contentX_ = sx < 0 ? -sx : 0;
    contentY_ = sy < 0 ? -sy : 0;
    w_ = contentW_ + std::abs(sx);
    h_ = contentH_ + std::abs(sy);
    Fit(canvas_, w_ + 1, h_ + 1);
    std::fill_n(canvas_.begin(), (w_ + 1) * (h_ + 1), 0u);

    auto lay = [&](GlyphSet* glyphs, const Line& l, SDL_Surface* surface, int x, int y) {
        if (!l.glyphs) {
            if (surface) BlendOver(canvas_.data(), Pitch(), w_, h_, Of(surface), x, y);
            return;
        }
        GlyphSet::Size size;
        glyphs->Measure(l.text, &size);
        Fit(scratch_, size.w, size.h);
        glyphs->Draw(l.text, size, scratch_.data(), size.w);
        BlendOver(canvas_.data(), Pitch(), w_, h_, {scratch_.data(), size.w, size.w, size.h}, x, y);
    };
    auto lineX = [&](const Line& l) {
        return style.align == TextAlign::Left    ? 0
               : style.align == TextAlign::Right ? maxW - l.w
                                                 : (maxW - l.w) / 2;
    };
    // Shadows under every outline, outlines under every fill, so lines never cut each other.
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < n; ++i) {
            const Line& l = lines_[static_cast<std::size_t>(i)];
            if (l.text.empty()) continue;
            int x = contentX_ + lineX(l), y = contentY_ + i * skip;
            if (pass == 0 && shadow) lay(shadowGlyphs, l, l.shadow, x + sx, y + sy);
            if (pass == 1 && edge) lay(edgeGlyphs, l, l.edge, x, y);
            if (pass == 2) lay(fillGlyphs, l, l.fill, x + o, y + o);
        }
    Clear();
    return true;
}

}  // namespace hw
