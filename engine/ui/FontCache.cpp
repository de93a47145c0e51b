#include "engine/ui/FontCache.h"

#include <memory>

#include "engine/data/AssetStore.h"
#include "engine/data/Files.h"
#include "engine/scene/World.h"

namespace hw {

namespace {
// Far above a font with every script's glyphs; the game's two are 0.7 MB each.
constexpr std::uint64_t kMaxFontFileBytes = 32ull << 20;

std::string FontFile(World& world, const char* name) {
    if (auto p = world.Assets().Resolve(std::string("fonts/") + name)) return p->string();
    return std::string("/usr/share/fonts/truetype/dejavu/") + name;
}
}  // namespace

FontCache& FontCache::Of(World& world) {
    if (auto* c = world.Assets().Find<FontCache>("fonts")) return *c;
    FontCache* made = world.Assets().Put<FontCache>(
        "fonts", std::make_unique<FontCache>(FontFile(world, "DejaVuSans.ttf"),
                                             FontFile(world, "DejaVuSans-Bold.ttf")));
    if (!made->GlyphsMatchLibrary()) {
        const SDL_version* v = TTF_Linked_Version();
        world.GetLog().Info("SDL_ttf " + std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
                            std::to_string(v->patch) + " is not the " + std::to_string(kCheckedMajor) + "." +
                            std::to_string(kCheckedMinor) + "." + std::to_string(kCheckedPatch) +
                            " whose glyph placement the labels copy: it draws every label itself");
    }
    return *made;
}

FontCache::FontCache(std::string regularFile, std::string boldFile)
    : files_{std::move(regularFile), std::move(boldFile)} {
    const SDL_version* v = TTF_Linked_Version();
    glyphsMatch_ = v && PlacementCopied(v->major, v->minor, v->patch);
}

TTF_Font* FontCache::Open(int which, int pixelSize, std::string* why) {
    if (bytes_[which].empty() &&
        !ReadWholeFile(files_[which], kMaxFontFileBytes, bytes_[which], *why))
        return nullptr;
    const std::string& bytes = bytes_[which];
    TTF_Font* font = TTF_OpenFontRW(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, pixelSize);
    if (!font) *why = TTF_GetError();
    return font;
}

FontCache::~FontCache() {
    glyphs_.clear();
    for (Entry& e : fonts_) TTF_CloseFont(e.font);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* FontCache::Get(Log& log, bool bold, int pixelSize, int outline) {
    for (const Entry& e : fonts_)
        if (e.bold == bold && e.pixelSize == pixelSize && e.outline == outline) return e.font;
    int which = bold ? 1 : 0;
    if (failed_[which] || ttfFailed_) return nullptr;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            ttfFailed_ = true;
            log.Error(std::string("cannot start the font library: ") + TTF_GetError());
            return nullptr;
        }
        ttfStarted_ = true;
    }
    std::string why;
    TTF_Font* font = Open(which, pixelSize, &why);
    if (!font) {
        // One line per missing file: labels keep asking every frame.
        failed_[which] = true;
        log.Error("cannot open font " + files_[which] + ": " + why);
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_.push_back({bold, pixelSize, outline, font});
    return font;
}

GlyphSet& FontCache::Glyphs(TTF_Font* font, SDL_Color colour) {
    for (const auto& g : glyphs_) {
        SDL_Color c = g->Colour();
        if (g->Font() == font && c.r == colour.r && c.g == colour.g && c.b == colour.b &&
            c.a == colour.a)
            return *g;
    }
    return *glyphs_.emplace_back(std::make_unique<GlyphSet>(font, colour));
}

std::vector<std::string> FontCache::Check() {
    std::vector<std::string> problems;
    if (!ttfStarted_ && !ttfFailed_) {
        ttfStarted_ = TTF_Init() == 0;
        ttfFailed_ = !ttfStarted_;
    }
    if (ttfFailed_) return {std::string("cannot start the font library: ") + TTF_GetError()};
    for (int which = 0; which < 2; ++which) {
        const std::string& file = files_[which];
        std::string why;
        TTF_Font* font = Open(which, 24, &why);
        SDL_Surface* text = font ? TTF_RenderUTF8_Blended(font, "Wall 0123", {255, 255, 255, 255})
                                 : nullptr;
        if (font && !text) why = TTF_GetError();
        if (!text) problems.push_back("font " + file + " cannot be used: " + why);
        if (text) SDL_FreeSurface(text);
        if (font) TTF_CloseFont(font);
    }
    return problems;
}

}  // namespace hw
