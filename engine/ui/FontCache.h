// The fonts labels are drawn with: opened once per file, pixel size and outline
// width, shared by every label of the process that uses the same asset store.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/GlyphSet.h"

namespace hw {

class Log;
class World;

class FontCache {
  public:
    // The cache of the world's asset store, with the game's fonts (assets/fonts/,
    // else the system's DejaVu Sans).
    static FontCache& Of(World& world);
    FontCache(std::string regularFile, std::string boldFile);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // nullptr when the font file cannot be opened; that is logged once per file.
    TTF_Font* Get(Log& log, bool bold, int pixelSize, int outline);
    // The glyphs of a font Get gave, in one colour (alpha included); kept as long as the font.
    GlyphSet& Glyphs(TTF_Font* font, SDL_Color colour);
    // Whether the linked font library is the version whose glyph placement the kept
    // glyphs copy (checked when the cache is made); when not, every line of text is
    // drawn by the library itself.
    bool GlyphsMatchLibrary() const { return glyphsMatch_; }
    // The library version the copy was checked against, and whether `linked` is it.
    static constexpr int kCheckedMajor = 2, kCheckedMinor = 20, kCheckedPatch = 1;
    static bool PlacementCopied(int major, int minor, int patch) {
        return major == kCheckedMajor && minor == kCheckedMinor && patch == kCheckedPatch;
    }
    // For tests: draw every line by the library, as with another version.
    void TrustGlyphs(bool trusted) { glyphsMatch_ = trusted; }
    // Opens each font file and draws a few letters with it: one line for each that cannot
    // be used (a damaged file opens and then draws nothing at all).
    std::vector<std::string> Check();

  private:
    // The font file opened at a pixel size, from its bytes (read once); null with *why.
    TTF_Font* Open(int which, int pixelSize, std::string* why);

    struct Entry {
        bool bold;
        int pixelSize;
        int outline;
        TTF_Font* font;
    };
    std::string files_[2];
    bool glyphsMatch_ = true;
    // The files' bytes, kept for as long as a font made from them is open.
    std::string bytes_[2];
    bool failed_[2] = {false, false};
    bool ttfStarted_ = false;
    bool ttfFailed_ = false;
    std::vector<Entry> fonts_;
    std::vector<std::unique_ptr<GlyphSet>> glyphs_;
};

}  // namespace hw
