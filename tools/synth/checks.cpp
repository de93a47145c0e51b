#include "checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace synth {

namespace {

double toDb(double v) {
    return v > 0.0 ? 20.0 * std::log10(v) : -400.0;
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

std::string fmt(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

}  // namespace

ClipStats measure(const Buffer& clip) {
    ClipStats s;
    s.seconds = static_cast<double>(clip.size()) / kSampleRate;
    s.peakDb = toDb(peakOf(clip));
    s.rmsDb = toDb(rmsOf(clip));
    const float* p = clip.data();
    const std::size_t n = clip.size();
    if (n >= 2) {
        s.seamStep = std::fabs(static_cast<double>(p[0]) - p[n - 1]);
        float step = 0.0f;
        for (std::size_t i = 1; i < n; ++i) {
            const float d = std::fabs(p[i] - p[i - 1]);
            if (d > step) step = d;
        }
        s.maxStep = step;
    }
    return s;
}

ClipStats checkClip(const Recipe& recipe, const Buffer& clip) {
    if (clip.size() < 2) fail("clip is empty");
    const float* p = clip.data();
    double sum = 0.0;
    for (std::size_t i = 0, n = clip.size(); i < n; ++i) {
        if (!std::isfinite(p[i])) fail("sample " + std::to_string(i) + " is not a number");
        if (std::fabs(p[i]) > 1.0f) fail("sample " + std::to_string(i) + " is outside [-1, 1]");
        sum += p[i];
    }
    const ClipStats s = measure(clip);
    if (s.seconds < recipe.minSeconds || s.seconds > recipe.maxSeconds)
        fail("length " + fmt(s.seconds) + " s is outside [" + fmt(recipe.minSeconds) + ", " +
             fmt(recipe.maxSeconds) + "]");

    const bool loop = recipe.kind == ClipKind::Loop;
    const double target = loop ? kMusicPeakDb : kEffectPeakDb;
    if (std::fabs(s.peakDb - target) > 0.5)
        fail("peak " + fmt(s.peakDb) + " dBFS, expected " + fmt(target) + " (not normalised?)");
    // Quiet, but clearly audible: a recipe that lost its voices ends up far below this.
    if (s.rmsDb < target - 30.0) fail("RMS " + fmt(s.rmsDb) + " dBFS is nearly silent");

    const double mean = sum / static_cast<double>(clip.size());
    if (std::fabs(mean) > 0.02) fail("DC offset " + fmt(mean));

    if (loop) {
        // Wrapping must be no rougher than anywhere inside the loop.
        if (s.seamStep > s.maxStep)
            fail("loop seam jumps " + fmt(s.seamStep) + ", more than any step inside (" +
                 fmt(s.maxStep) + ")");
    } else {
        const float edge = 1.0f / 32768.0f;
        if (std::fabs(clip.front()) > edge || std::fabs(clip.back()) > edge)
            fail("effect does not start and end on silence");
    }
    return s;
}

}  // namespace synth
