// Small value types shared by every kind of ad: what a rewarded video pays out, and where and
// how big a banner is.
#pragma once

#include <string>

namespace hw::ads {

// What the player earns for watching a rewarded video to the end.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// A banner's size in screen pixels.
struct AdSize {
    int width = 0;
    int height = 0;

    // The standard strip along the edge of a phone screen.
    static constexpr AdSize Banner() { return AdSize{320, 50}; }
};

inline constexpr bool operator==(const AdSize& a, const AdSize& b) {
    return a.width == b.width && a.height == b.height;
}

// Which edge of the screen a banner sits on; it is centred horizontally.
enum class AdPosition { Top, Bottom };

}  // namespace hw::ads
