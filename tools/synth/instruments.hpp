// The voices the music and the jingles play: drum hits rendered once and placed many
// times, and melodic instruments that render one note for a frequency and held time.
#pragma once

#include <cstdint>

#include "dsp.hpp"

namespace synth {

// Drums.
Buffer kick(double weight = 1.0);
Buffer snare(std::uint32_t seed = 11);
Buffer clap(std::uint32_t seed = 23);
Buffer hat(bool open, std::uint32_t seed = 37);
Buffer shaker(std::uint32_t seed = 41);

// Melodic voices: (frequency, held seconds) -> note including its release.
Buffer bassPluck(double hz, double gate);   // filtered saw with a sine sub, punchy
Buffer softBass(double hz, double gate);    // round sine/triangle bass
Buffer squareLead(double hz, double gate);  // mellow pulse lead with a late vibrato
Buffer flute(double hz, double gate);       // breathy sine lead
Buffer pad(double hz, double gate);         // slow detuned saws, dark
Buffer marimba(double hz, double gate);     // struck wooden bar
Buffer epiano(double hz, double gate);      // soft FM electric piano
Buffer bell(double hz, double gate);        // FM chime for rewards
Buffer stab(double hz, double gate);        // short chord stab for the battle off-beats

}  // namespace synth
