// One recipe per sound file the game plays, and the limits each rendered clip is held to.
#pragma once

#include <string_view>
#include <vector>

#include "dsp.hpp"

namespace synth {

enum class ClipKind {
    Effect,  // one-shot: faded in and out, normalised to the effect level
    Loop,    // music: no fades, the last sample runs straight into the first
};

struct Recipe {
    std::string_view name;  // file name without ".wav"
    ClipKind kind;
    double minSeconds;
    double maxSeconds;
    Buffer (*make)();
};

// Peak level of effects and of music (music sits a little lower under the effects).
inline constexpr double kEffectPeakDb = -3.0;
inline constexpr double kMusicPeakDb = -6.0;

const std::vector<Recipe>& effectRecipes();
const std::vector<Recipe>& musicRecipes();

// Final touches shared by the recipes: saturate, bring to level, fade the edges.
Buffer finishEffect(Buffer clip, float drive = 0.0f, double fadeOutSeconds = 0.008);
Buffer finishLoop(Buffer loop, float drive = 1.2f);

}  // namespace synth
