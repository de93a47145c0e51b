// Renders a clip sample by sample from a function of time, with short edge fades so no
// voice or effect ever starts or stops on a click.
#pragma once

#include "dsp.hpp"

namespace synth {

inline constexpr double kEdgeIn = 0.001;
inline constexpr double kEdgeOut = 0.004;

template <typename F>
Buffer render(double seconds, F&& sample) {
    Buffer out(samplesFor(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(sample(timeOf(i)));
    fadeEdges(out, kEdgeIn, kEdgeOut);
    return out;
}

}  // namespace synth
