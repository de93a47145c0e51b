// A picture from an SVG file. Loading it reads and checks the file only; the
// renderer rasterises it per on-screen pixel size and caches the result, so
// headless runs load scenes full of sprites without any window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Math.h"
#include "engine/data/Fields.h"

namespace hw {

class World;

class Sprite {
  public:
    // Checks `svgText` (the contents of the file at `path`): its first element must
    // be <svg> with a viewBox of positive size, and width/height, when given,
    // plain positive lengths. Returns nullptr with the reason in `error`.
    static std::unique_ptr<Sprite> Parse(std::string path, std::string svgText, std::string& error);

    const std::string& Path() const { return path_; }          // "sprites/coin.svg"
    Vec2 NativeSize() const { return nativePixels_ * 0.01f; }  // viewBox / 100, world units
    Vec2 NativePixels() const { return nativePixels_; }        // viewBox size as authored
    const std::string& SvgText() const { return text_; }

    // The document with its root sized to exactly w x h pixels, stretched to fill
    // them: what the rasteriser is given.
    std::string SizedSvg(int w, int h) const;
    // Unique for the life of the process, so caches never mistake a new sprite
    // for a freed one at the same address.
    uint64_t Serial() const { return serial_; }

  private:
    Sprite() = default;
    std::string path_;
    std::string text_;
    Vec2 nativePixels_;
    // The text around the spot in the root tag where the size attributes go.
    std::string head_, tail_;
    uint64_t serial_ = 0;
};

template <>
struct AssetTraits<Sprite> {
    static Sprite* Load(World& world, const std::string& path, std::string& error);
};

}  // namespace hw
