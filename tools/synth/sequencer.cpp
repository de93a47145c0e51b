/*
 * Turns text melodies and drum patterns into sound mixed into a circular buffer of fixed length.
 * Melody text becomes notes timed in beats; play renders them through an instrument, pattern takes
 * a ready-made hit, and both hand over to place, which adds the samples at the position sampleAt
 * works out. Swing is applied at that moment, so it has to be set before anything is placed.
 * Malformed notes throw instead of being skipped.
 */
#include "sequencer.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace synth {

namespace {

constexpr double kStepBeats = 0.25;  // melodies are written in sixteenth notes

[[noreturn]] void fail(std::string_view what, std::string_view token) {
    throw std::runtime_error(std::string(what) + ": '" + std::string(token) + "'");
}

template <typename F>
void forEachToken(std::string_view text, F&& f) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        // Trailing whitespace leaves i and j both at the end, and this test keeps that from
        // becoming an empty token.
        if (j > i) f(text.substr(i, j - i));
        i = j;
    }
}

struct Token {
    bool rest = false;
    int midi = 0;
    int steps = 1;
};

// Reads "C5:3" as three sixteenths; without a colon the length stays at one step.
Token parseToken(std::string_view tok) {
    Token t;
    std::string_view name = tok;
    const std::size_t colon = tok.find(':');
    if (colon != std::string_view::npos) {
        name = tok.substr(0, colon);
        const std::string_view num = tok.substr(colon + 1);
        const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), t.steps);
        // Comparing `end` rejects trailing characters such as "4x", which from_chars alone would
        // accept as 4.
        if (ec != std::errc() || end != num.data() + num.size() || t.steps <= 0 || t.steps > 256)
            fail("bad note length", tok);
    }
    if (name == "r" || name == "R") {
        t.rest = true;
    } else {
        t.midi = noteNumber(name);
    }
    return t;
}

}  // namespace

int noteNumber(std::string_view name) {
    static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) fail("bad note name", name);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') fail("bad note name", name);
    // Counted from C, and an accidental may step outside 0 to 11: "Cb4" gives 59, the same as B3.
    int semi = kSemis[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    const std::string_view oct = name.substr(i);
    int octave = 0;
    const auto [end, ec] = std::from_chars(oct.data(), oct.data() + oct.size(), octave);
    if (oct.empty() || ec != std::errc() || end != oct.data() + oct.size() || octave < 0 ||
        octave > 8)
        fail("bad note octave", name);
    // MIDI puts C4 at 60: 12 * (4 + 1) + 0. A4 comes to 69.
    return 12 * (octave + 1) + semi;
}

std::vector<Note> parseMelody(std::string_view text, double startBeat) {
    std::vector<Note> notes;
    double beat = startBeat;
    forEachToken(text, [&](std::string_view tok) {
        const Token t = parseToken(tok);
        const double len = t.steps * kStepBeats;
        if (!t.rest) notes.push_back(Note{beat, len, t.midi, 1.0f});
        // Rests advance the time too, though they add no note.
        beat += len;
    });
    return notes;
}

// Lengths are multiples of 0.25, which doubles hold exactly, so callers can compare the sum with
// ==.
double melodyBeats(std::string_view text) {
    double beats = 0.0;
    forEachToken(text, [&](std::string_view tok) { beats += parseToken(tok).steps * kStepBeats; });
    return beats;
}

LoopTrack::LoopTrack(double bpm, int beatsPerBar, int bars)
    : bpm_(bpm), beatsPerBar_(beatsPerBar), bars_(bars) {
    // Written as a negation so that a NaN tempo is refused as well.
    if (!(bpm > 0.0) || beatsPerBar <= 0 || bars <= 0)
        throw std::runtime_error("loop needs a positive tempo, metre and length");
    buf_.assign(samplesFor(totalBeats() * beatSeconds()), 0.0f);
    if (buf_.empty()) throw std::runtime_error("loop is empty");
}

double LoopTrack::swungBeat(double beat) const {
    if (swing_ <= 0.0) return beat;
    // Warp each beat so its middle moves from 1/2 towards 2/3; the downbeats stay put.
    const double whole = std::floor(beat);
    const double f = beat - whole;
    const double mid = 0.5 + swing_ / 6.0;
    // Both halves of the beat are stretched linearly to meet at mid. With swing 0.8, mid is about
    // 0.633, so beat 1.5 moves to 1.633 and 1.25 to 1.317.
    const double warped = f < 0.5 ? f * (mid / 0.5) : mid + (f - 0.5) * ((1.0 - mid) / 0.5);
    return whole + warped;
}

std::size_t LoopTrack::sampleAt(double beat) const {
    const double total = totalBeats();
    double b = std::fmod(swungBeat(beat), total);
    // fmod keeps the sign of its input, so a beat before the start is moved to the end of the
    // loop.
    if (b < 0.0) b += total;
    const std::size_t s = samplesFor(b * beatSeconds());
    // Rounding can give exactly the buffer size for a beat just before the end; the modulo turns
    // that into 0.
    return s % buf_.size();
}

void LoopTrack::place(const Buffer& sound, double beat, float gain) {
    // In at most two runs: up to the loop end, then on from the start.
    const std::size_t n = buf_.size();
    const float* in = sound.data();
    std::size_t left = sound.size();
    std::size_t pos = sampleAt(beat);
    while (left > 0) {
        const std::size_t run = std::min(left, n - pos);
        float* out = buf_.data() + pos;
        // Adds instead of overwriting, so overlapping sounds and wrapped tails mix.
        for (std::size_t i = 0; i < run; ++i) out[i] += in[i] * gain;
        in += run;
        left -= run;
        pos = 0;
    }
}

void LoopTrack::play(const Instrument& instrument, const std::vector<Note>& notes, float gain,
                     double legato) {
    std::map<std::pair<int, std::size_t>, Buffer> cache;
    for (const Note& note : notes) {
        const double gate = note.length * legato * beatSeconds();
        // Keyed by whole samples, since comparing gates as doubles could miss equal lengths.
        const std::size_t key = samplesFor(gate);
        auto it = cache.find({note.midi, key});
        if (it == cache.end()) {
            it =
                cache.emplace(std::make_pair(note.midi, key), instrument(midiToHz(note.midi), gate))
                    .first;
        }
        // Note gain is applied here and not in the render, so a quieter echo reuses the cached
        // sound.
        place(it->second, note.beat, gain * note.gain);
    }
}

// lastBar is exclusive: 15, 16 fills bar 15 alone. Characters other than x and o are silent steps,
// and o plays at 45 percent.
void LoopTrack::pattern(const Buffer& hit, std::string_view steps, float gain, int firstBar,
                        int lastBar) {
    for (int bar = firstBar; bar < lastBar; ++bar) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const char c = steps[i];
            if (c != 'x' && c != 'o') continue;
            const double beat = bar * barBeats() + static_cast<double>(i) * kStepBeats;
            place(hit, beat, c == 'x' ? gain : gain * 0.45f);
        }
    }
}

}  // namespace synth
