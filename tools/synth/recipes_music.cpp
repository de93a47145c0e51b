// Music loops: battle, menu and shop. Each is built on a LoopTrack, so every tail that
// rings over the loop end lands at its start and the loop repeats without a seam.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "instruments.hpp"
#include "recipes.hpp"
#include "sequencer.hpp"

namespace synth {

Buffer finishLoop(Buffer loop, float drive) {
    // Only sample-by-sample shaping here: any filter would remember the end of the loop
    // differently from its start and open a seam.
    subtractMean(loop);
    normalisePeak(loop, 1.0f);
    softClip(loop, drive);
    subtractMean(loop);
    normalisePeak(loop, dbToGain(kMusicPeakDb));
    return loop;
}

namespace {

struct Chord {
    int bass;                  // midi note for the bass line
    std::array<int, 3> tones;  // voicing for pads and stabs
};

// Chord tones as midi numbers, written as note names for readability.
Chord chord(const char* bass, const char* a, const char* b, const char* c) {
    return Chord{noteNumber(bass), {noteNumber(a), noteNumber(b), noteNumber(c)}};
}

// Notes of a bar-by-bar figure: for each chord, the given offsets (semitones above the
// bass, or an index into the voicing) on a grid of `stepBeats`.
std::vector<Note> bassFigure(const std::vector<Chord>& bars, double barBeats,
                             const std::vector<int>& offsets, double stepBeats) {
    std::vector<Note> notes;
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const double beat =
                static_cast<double>(bar) * barBeats + static_cast<double>(i) * stepBeats;
            notes.push_back(Note{beat, stepBeats, bars[bar].bass + offsets[i], 1.0f});
        }
    }
    return notes;
}

std::vector<Note> chordHits(const std::vector<Chord>& bars, double barBeats,
                            const std::vector<double>& beatsInBar, double length) {
    std::vector<Note> notes;
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        for (double at : beatsInBar) {
            for (int tone : bars[bar].tones)
                notes.push_back(Note{static_cast<double>(bar) * barBeats + at, length, tone, 1.0f});
        }
    }
    return notes;
}

// Copies of a line, later and quieter: a cheap echo that still wraps with the loop.
std::vector<Note> withEcho(std::vector<Note> notes, double delayBeats, float level) {
    const std::size_t n = notes.size();
    for (std::size_t i = 0; i < n; ++i) {
        Note echo = notes[i];
        echo.beat += delayBeats;
        echo.gain *= level;
        notes.push_back(echo);
    }
    return notes;
}

void requireBeats(std::string_view melody, double beats) {
    if (melodyBeats(melody) != beats)
        throw std::runtime_error(
            "melody does not fill the loop: " + std::to_string(melodyBeats(melody)) + " of " +
            std::to_string(beats) + " beats");
}

// Battle: D minor with the bright A major of the harmonic minor for push, 128 bpm,
// four on the floor.
Buffer musicBattle() {
    LoopTrack track(128.0, 4, 16);
    const Chord dm = chord("D2", "D4", "F4", "A4");
    const Chord bb = chord("Bb1", "Bb3", "D4", "F4");
    const Chord c = chord("C2", "C4", "E4", "G4");
    const Chord a = chord("A1", "A3", "C#4", "E4");
    const Chord gm = chord("G2", "G3", "Bb3", "D4");
    const std::vector<Chord> bars{dm, bb, c, a, dm, bb, c, a, gm, bb, dm, c, gm, bb, a, a};

    const Buffer kickHit = kick(1.0);
    const Buffer clapHit = clap();
    const Buffer snareHit = snare();
    const Buffer hatHit = hat(false);
    const Buffer openHat = hat(true);
    track.pattern(kickHit, "x...x...x...x...", 0.9f, 0, 15);
    track.pattern(kickHit, "x...x...x...x.x.", 0.9f, 15, 16);
    track.pattern(clapHit, "....x.......x...", 0.5f, 0, 16);
    track.pattern(hatHit, "o.x.o.x.o.x.o.x.", 0.28f, 0, 16);
    for (int bar : {3, 7, 11}) track.pattern(openHat, "..............x.", 0.18f, bar, bar + 1);
    track.pattern(snareHit, "..........o.x.xx", 0.35f, 15, 16);

    track.play(bassPluck, bassFigure(bars, 4.0, {0, 0, 12, 0, 0, 12, 0, 12}, 0.5), 0.5f, 0.8);
    track.play(stab, chordHits(bars, 4.0, {0.5, 1.5, 2.5, 3.5}, 0.25), 0.09f);

    constexpr std::string_view lead =
        "D5:3 F5:3 A5:2 r:2 A5:2 G5:2 F5:2 "
        "F5:3 D5:3 Bb4:2 r:2 D5:2 F5:2 D5:2 "
        "E5:3 G5:3 C6:2 r:2 Bb5:2 A5:2 G5:2 "
        "A5:4 E5:2 C#5:2 E5:4 r:4 "
        "D5:3 F5:3 A5:2 r:2 A5:2 G5:2 F5:2 "
        "D6:3 C6:3 Bb5:2 r:2 A5:2 G5:2 F5:2 "
        "G5:3 E5:3 C5:2 r:2 E5:2 G5:2 Bb5:2 "
        "A5:6 r:2 G5:2 F5:2 E5:2 C#5:2 "
        "D5:2 G5:2 Bb5:4 A5:2 G5:2 D5:4 "
        "F5:2 Bb5:2 D6:4 C6:2 Bb5:2 F5:4 "
        "A5:4 F5:2 A5:2 D6:4 C6:2 A5:2 "
        "G5:4 E5:2 G5:2 C6:4 r:4 "
        "Bb5:2 A5:2 G5:2 D5:2 G5:2 A5:2 Bb5:4 "
        "D6:2 C6:2 Bb5:2 F5:2 Bb5:2 C6:2 D6:4 "
        "C#6:4 A5:4 E5:4 C#5:4 "
        "E5:2 r:2 A4:2 r:2 C#5:2 E5:2 G5:4";
    requireBeats(lead, track.totalBeats());
    track.play(squareLead, withEcho(parseMelody(lead), 0.75, 0.3f), 0.3f, 0.85);
    return finishLoop(track.take());
}

// Menu: slow A minor, a pad, a marimba arpeggio and a breathy tune over a soft pulse.
Buffer musicMenu() {
    LoopTrack track(80.0, 4, 8);
    const Chord am = chord("A1", "A3", "C4", "E4");
    const Chord f = chord("F1", "A3", "C4", "F4");
    const Chord c = chord("C2", "G3", "C4", "E4");
    const Chord g = chord("G1", "G3", "B3", "D4");
    const Chord e = chord("E1", "G#3", "B3", "E4");
    const std::vector<Chord> bars{am, f, c, g, am, f, g, e};

    track.pattern(kick(0.6), "x.......o.......", 0.45f, 0, 8);
    track.pattern(shaker(), "..x...x...x...x.", 0.14f, 0, 8);
    track.play(softBass, bassFigure(bars, 4.0, {12, 12}, 2.0), 0.45f, 0.9);
    track.play(pad, chordHits(bars, 4.0, {0.0}, 4.0), 0.16f, 0.95);

    // Marimba walks up and down the chord an octave above the pad.
    std::vector<Note> arp;
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        const auto& t = bars[bar].tones;
        const std::array<int, 8> figure{t[0], t[1], t[2], t[0] + 12, t[2], t[1], t[0] + 12, t[2]};
        for (std::size_t i = 0; i < figure.size(); ++i)
            arp.push_back(Note{4.0 * static_cast<double>(bar) + 0.5 * static_cast<double>(i), 0.5,
                               figure[i] + 12, i % 2 == 0 ? 1.0f : 0.7f});
    }
    track.play(marimba, arp, 0.22f);

    constexpr std::string_view tune =
        "E5:8 C5:4 D5:4 "
        "C5:8 A4:8 "
        "G4:4 C5:4 E5:4 G5:4 "
        "D5:12 r:4 "
        "E5:8 A5:4 G5:4 "
        "F5:8 E5:4 C5:4 "
        "D5:8 B4:4 D5:4 "
        "E5:4 G#4:4 B4:8";
    requireBeats(tune, track.totalBeats());
    track.play(flute, parseMelody(tune), 0.3f, 0.92);
    return finishLoop(track.take());
}

// Shop: a light F major shuffle over a twelve-bar blues, boogie bass and marimba tune.
Buffer musicShop() {
    LoopTrack track(100.0, 4, 12);
    track.setSwing(0.8);
    const Chord f7 = chord("F2", "A3", "C4", "Eb4");
    const Chord bb7 = chord("Bb1", "Ab3", "D4", "F4");
    const Chord c7 = chord("C2", "Bb3", "E4", "G4");
    const std::vector<Chord> bars{f7, f7, f7, f7, bb7, bb7, f7, f7, c7, bb7, f7, c7};

    track.pattern(kick(0.8), "x.......x.......", 0.6f, 0, 12);
    track.pattern(snare(13), "....x.......x...", 0.28f, 0, 12);
    track.pattern(hat(false, 39), "x.o.x.o.x.o.x.o.", 0.2f, 0, 12);
    track.play(softBass, bassFigure(bars, 4.0, {0, 4, 7, 9, 10, 9, 7, 4}, 0.5), 0.45f, 0.6);
    track.play(epiano, chordHits(bars, 4.0, {1.5, 3.5}, 0.5), 0.13f, 0.8);

    constexpr std::string_view tune =
        "C5:2 D5:2 F5:4 D5:2 F5:2 r:4 "
        "G5:2 F5:2 D5:2 C5:2 A4:4 r:4 "
        "C5:2 D5:2 F5:4 D5:2 F5:2 G5:2 A5:2 "
        "Ab5:2 A5:2 G5:2 F5:2 Eb5:4 r:4 "
        "D5:2 F5:2 Bb5:4 Ab5:2 F5:2 r:4 "
        "G5:2 F5:2 D5:2 Bb4:2 D5:4 r:4 "
        "C5:2 D5:2 F5:4 A5:4 G5:2 F5:2 "
        "D5:4 C5:4 r:8 "
        "G5:2 E5:2 C5:2 E5:2 G5:4 Bb5:4 "
        "F5:2 D5:2 Bb4:2 D5:2 F5:4 Ab5:4 "
        "A5:4 G5:2 F5:2 C5:4 D5:4 "
        "E5:2 G5:2 Bb5:2 G5:2 E5:2 C5:2 r:4";
    requireBeats(tune, track.totalBeats());
    track.play(marimba, parseMelody(tune), 0.4f);
    return finishLoop(track.take());
}

}  // namespace

const std::vector<Recipe>& musicRecipes() {
    using K = ClipKind;
    static const std::vector<Recipe> list{
        {"music_battle", K::Loop, 27.0, 33.0, musicBattle},
        {"music_menu", K::Loop, 20.0, 30.0, musicMenu},
        {"music_shop", K::Loop, 20.0, 30.0, musicShop},
    };
    return list;
}

}  // namespace synth
