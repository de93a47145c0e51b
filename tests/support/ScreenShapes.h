// Screens the game meets: desktop windows from 4:3 to 21:9, phones held sideways at
// their device pixel ratios (some with a notch), a window taller than wide.
#pragma once

#include "engine/render/ScreenLayout.h"

namespace hw::test {

struct ScreenShape {
    const char* name;
    int w, h;  // output pixels
    float density;
    SafeInsets insets;
    // A phone held sideways or bigger: 640 x 360 window units at least.
    bool FingerSized() const { return float(w) / density >= 640 && float(h) / density >= 360; }
    ScreenLayout Layout() const { return ScreenLayout::Make(w, h, density, insets); }
};

inline const ScreenShape kScreenShapes[] = {
    {"800x480", 800, 480, 1, {}},
    {"4:3 tablet 1024x768", 1024, 768, 1, {}},
    {"1920x1080 window", 1920, 1080, 1, {}},
    {"21:9 window 2560x1080", 2560, 1080, 1, {}},
    {"phone 844x390 at 3x with a notch", 2532, 1170, 3, {47, 0, 47, 21}},
    {"phone 932x430 at 3x with a notch", 2796, 1290, 3, {59, 0, 59, 21}},
    {"phone 740x360 at 2x", 1480, 720, 2, {}},
    {"phone 640x360 at 2x with a notch", 1280, 720, 2, {32, 0, 32, 0}},
    {"tall window 600x900", 600, 900, 1, {}},
};

}  // namespace hw::test
