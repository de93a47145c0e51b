// A tiny sequencer for the music loops: a fixed-length timeline measured in beats where
// everything that rings past the end wraps round to the start, so the loop joins seamlessly.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "dsp.hpp"

namespace synth {

struct Note {
    double beat = 0.0;    // start, in beats from the loop start
    double length = 1.0;  // held length in beats
    int midi = 60;
    float gain = 1.0f;
};

// Renders one note: frequency in Hz and held time in seconds; the buffer includes the
// release tail.
using Instrument = std::function<Buffer(double hz, double gateSeconds)>;

// Parses a melody written as space-separated tokens "NAME[:steps]", where NAME is a note
// such as C4, F#5 or Bb3, or "r" for a rest, and steps counts sixteenth notes (default 1).
// Throws std::runtime_error on a malformed token so a typo fails the build.
std::vector<Note> parseMelody(std::string_view text, double startBeat = 0.0);
// Midi number of a note name such as "C#4"; throws on a malformed name.
int noteNumber(std::string_view name);
// Beats covered by a parsed melody written from startBeat = 0.
double melodyBeats(std::string_view text);

class LoopTrack {
  public:
    LoopTrack(double bpm, int beatsPerBar, int bars);

    double beatSeconds() const { return 60.0 / bpm_; }
    double barBeats() const { return beatsPerBar_; }
    double totalBeats() const { return static_cast<double>(beatsPerBar_) * bars_; }
    int bars() const { return bars_; }
    // Shuffle feel: 0 plays straight eighths, 1 pushes every off-beat eighth to the last
    // triplet of its beat.
    void setSwing(double amount) { swing_ = amount; }

    // Sample position of a beat, after swing; wraps into the loop.
    std::size_t sampleAt(double beat) const;
    // Mixes a sound in at a beat, wrapping whatever passes the loop end.
    void place(const Buffer& sound, double beat, float gain);
    // Plays every note with the instrument; `legato` is the fraction of each note held.
    // Identical notes are rendered once and reused.
    void play(const Instrument& instrument, const std::vector<Note>& notes, float gain,
              double legato = 0.9);
    // Drum pattern: one character per sixteenth, 'x' full hit, 'o' soft hit, anything else
    // silent. The pattern repeats over bars [firstBar, lastBar).
    void pattern(const Buffer& hit, std::string_view steps, float gain, int firstBar, int lastBar);

    const Buffer& samples() const { return buf_; }
    Buffer take() { return std::move(buf_); }

  private:
    double swungBeat(double beat) const;

    double bpm_;
    int beatsPerBar_;
    int bars_;
    double swing_ = 0.0;
    Buffer buf_;
};

}  // namespace synth
