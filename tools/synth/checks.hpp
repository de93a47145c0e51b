// Self-checks run on every rendered clip before it is written, so a broken recipe stops
// the build instead of shipping silence, clipping or a clicking loop.
#pragma once

#include "recipes.hpp"

namespace synth {

struct ClipStats {
    double seconds = 0.0;
    double peakDb = 0.0;
    double rmsDb = 0.0;
    double seamStep = 0.0;  // |last - first| sample, where a loop wraps
    double maxStep = 0.0;   // largest step between neighbouring samples inside the clip
};

ClipStats measure(const Buffer& clip);

// Throws std::runtime_error naming the first problem found.
ClipStats checkClip(const Recipe& recipe, const Buffer& clip);

}  // namespace synth
