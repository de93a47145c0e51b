// Sound effects: every shot, hit, reward and jingle the game plays.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "instruments.hpp"
#include "recipes.hpp"
#include "sequencer.hpp"
#include "voice.hpp"

namespace synth {

// Brings a raw effect to its final form. Scaling to a peak of 1.0 before softClip makes a given
// drive bite equally hard however loud the layers were summed. A drive of zero skips saturation
// and leaves the waveform's shape alone.
Buffer finishEffect(Buffer clip, float drive, double fadeOutSeconds) {
    removeDc(clip);
    if (drive > 0.0f) {
        normalisePeak(clip, 1.0f);
        softClip(clip, drive);
    }
    // Fades first: they only scale, so the level set afterwards is exact.
    fadeEdges(clip, 0.002, fadeOutSeconds);
    // Saturation and fades both change the peak, so the level is set last: -3 dB is a gain of
    // about 0.708.
    normalisePeak(clip, dbToGain(kEffectPeakDb));
    return clip;
}

namespace {

// Plays one note of an instrument into a jingle at a time in seconds.
void playAt(Buffer& out, const Instrument& instrument, const char* note, double start, double gate,
            float gain) {
    // The gate is the held time, not the length of the sound: the instrument adds its release
    // after it, so notes overlap when starts lie closer than that.
    mixInto(out, instrument(midiToHz(noteNumber(note)), gate), samplesFor(start), gain);
}

// Human shots: a light triangle-and-pulse "pew" diving in pitch, a puff of air on top.
struct ShotShape {
    // Start pitch, end pitch and the seconds the glide between them takes.
    double fromHz, toHz, sweep;
    std::uint32_t seed;
};

// Oscillators, filters and noise carry state from one sample to the next. They are locals captured
// by reference, so a call starts fresh and parallel renders do not disturb each other.
Buffer humanShot(const ShotShape& s) {
    Osc tri(Wave::Triangle);
    Osc pulse(Wave::Square, 0.0, 0.25);
    LowPass2 tone(3000.0);
    Noise air(s.seed);
    OnePoleLP airTone(4000.0);
    // The held time passed to env.at is 1.0 s, longer than the 0.12 s clip, so the release is not
    // reached. The envelope just gives a 2 ms attack, and expDecay does the fading.
    const Adsr env{0.002, 0.0, 1.0, 0.0};
    Buffer b = render(0.12, [&](double t) {
        const double hz = sweepExp(t, s.fromHz, s.toHz, s.sweep);
        const float body = tone.process(0.7f * tri.next(hz) + 0.3f * pulse.next(hz));
        const float puff =
            0.15f * airTone.process(air.next()) * static_cast<float>(expDecay(t, 0.006));
        // The puff is added after the body's decay, because it has its own, much shorter one. The
        // shared envelope still softens the start of both.
        return (body * static_cast<float>(expDecay(t, 0.035)) + puff) * env.at(t, 1.0);
    });
    return finishEffect(std::move(b), 0.0f, 0.02);
}

Buffer shotHuman1() {
    // The three variants differ in pitch range, glide time and noise seed, so repeated shots do
    // not sound identical.
    return humanShot({1500.0, 380.0, 0.07, 101});
}
Buffer shotHuman2() {
    return humanShot({1650.0, 420.0, 0.06, 102});
}
Buffer shotHuman3() {
    return humanShot({1350.0, 330.0, 0.08, 103});
}

// Built like the human shot but lower and rougher: a saw instead of a triangle, a darker filter,
// and saturation in finishEffect.
Buffer shotEnemy() {
    Osc saw(Wave::Saw);
    Osc sub(Wave::Square);
    LowPass2 tone(1800.0);
    Noise grit(201);
    OnePoleLP gritTone(1500.0);
    Buffer b = render(0.15, [&](double t) {
        const double hz = sweepExp(t, 520.0, 110.0, 0.1);
        // The square runs an octave under the saw, gliding from 260 to 55 Hz while the saw goes
        // from 520 to 110.
        const float body = tone.process(saw.next(hz) + 0.4f * sub.next(hz * 0.5));
        const float rasp =
            0.35f * gritTone.process(grit.next()) * static_cast<float>(expDecay(t, 0.03));
        return (body + rasp) * static_cast<float>(expDecay(t, 0.05));
    });
    return finishEffect(std::move(b), 2.0f, 0.03);
}

// Hiss and rumble use separate seeds; with one seed both filters would shape the same noise and
// the layers would merge into one.
Buffer rocketLaunch() {
    Noise noise(301);
    Noise rumbleNoise(302);
    LowPass2 hiss(300.0);
    LowPass2 rumble(200.0);
    // Timed to the clip: held for 0.2 s plus a 0.3 s release ends at 0.5 s, the render length.
    // Change these together, or the tail is cut or leaves silence.
    const Adsr env{0.04, 0.1, 0.7, 0.3};
    Buffer b = render(0.5, [&](double t) {
        // The hiss opens up as the rocket leaves, then closes as it flies off.
        const double cutoff =
            t < 0.15 ? sweepExp(t, 300.0, 1800.0, 0.15) : sweepExp(t - 0.15, 1800.0, 600.0, 0.35);
        // The two sweeps meet at 1800 Hz when t is 0.15, so the cutoff does not jump there, and
        // the second one ends with the clip at 0.15 + 0.35 = 0.5 s.
        hiss.setCutoff(cutoff);
        const float v = hiss.process(noise.next()) + 0.6f * rumble.process(rumbleNoise.next());
        return v * env.at(t, 0.2);
    });
    return finishEffect(std::move(b), 0.0f, 0.05);
}

// clickHz is a steady pitch. bodyHz is where the thump starts; it falls to 60 percent of that, for
// example from 220 to 132 Hz.
struct ImpactShape {
    double clickHz;
    double bodyHz;
    std::uint32_t seed;
};

// Layers three sounds with their own decay times: a very short click gives the contact, a falling
// sine the weight, and noise the debris.
Buffer impact(const ImpactShape& s) {
    Osc click(Wave::Sine);
    Osc body(Wave::Sine);
    Noise noise(s.seed);
    OnePoleHP hp(800.0);
    LowPass2 lp(3200.0);
    Buffer b = render(0.08, [&](double t) {
        const float c = click.next(s.clickHz) * static_cast<float>(expDecay(t, 0.004));
        const float thump = 0.6f * body.next(sweepExp(t, s.bodyHz, s.bodyHz * 0.6, 0.03)) *
                            static_cast<float>(expDecay(t, 0.015));
        // High-pass then low-pass leaves a band of roughly 800 to 3200 Hz, which keeps the noise
        // clear of the low thump.
        const float n =
            lp.process(hp.process(noise.next())) * static_cast<float>(expDecay(t, 0.018));
        return 0.7f * c + thump + 0.8f * n;
    });
    return finishEffect(std::move(b), 1.5f, 0.015);
}

Buffer impact1() {
    return impact({1800.0, 220.0, 401});
}
Buffer impact2() {
    return impact({1500.0, 190.0, 402});
}
Buffer impact3() {
    return impact({2100.0, 250.0, 403});
}

Buffer explosion() {
    Noise noise(501);
    Noise crackle(502);
    LowPass2 roar(1800.0);
    Osc boom(Wave::Sine);
    Buffer b = render(1.0, [&](double t) {
        // The closing filter darkens the roar while its level also decays, so the blast seems to
        // move from a crack to a distant rumble.
        roar.setCutoff(sweepExp(t, 1800.0, 120.0, 0.6));
        // Bits of debris flicker the loudness in the first moments.
        const double flicker = t < 0.3 ? 0.75 + 0.25 * crackle.unit() : 1.0;
        // The flicker draws from its own generator, so changing its length or depth leaves the
        // roar's noise sequence as it was.
        const float burst =
            roar.process(noise.next()) * static_cast<float>(expDecay(t, 0.28) * flicker);
        const float low =
            0.8f * boom.next(sweepExp(t, 90.0, 35.0, 0.4)) * static_cast<float>(expDecay(t, 0.25));
        return 1.5f * burst + low;
    });
    // The strongest drive among the effects; it thickens the burst and the low boom into one mass.
    return finishEffect(std::move(b), 2.5f, 0.12);
}

// wobbleDepth is a fraction of the pitch: 0.03 on 620 Hz swings between about 601 and 639 Hz,
// wobbleHz times a second.
struct CryShape {
    double fromHz, toHz;
    double wobbleHz, wobbleDepth;
};

// Held for 0.15 s with a 0.2 s release, the envelope reaches its end at 0.35 s, just as the render
// does.
Buffer deathCry(const CryShape& s) {
    Osc saw(Wave::Saw);
    Osc tri(Wave::Triangle);
    LowPass2 throat(1300.0);
    const Adsr env{0.01, 0.05, 0.8, 0.2};
    Buffer b = render(0.35, [&](double t) {
        const double wobble = 1.0 + s.wobbleDepth * std::sin(2.0 * kPi * s.wobbleHz * t);
        // The wobble multiplies the glide, so its width shrinks in Hz as the pitch falls and
        // sounds equally deep throughout.
        const double hz = sweepExp(t, s.fromHz, s.toHz, 0.3) * wobble;
        return throat.process(0.6f * saw.next(hz) + 0.5f * tri.next(hz)) * env.at(t, 0.15);
    });
    return finishEffect(std::move(b), 0.0f, 0.02);
}

Buffer die1() {
    return deathCry({620.0, 210.0, 9.0, 0.03});
}
Buffer die2() {
    return deathCry({520.0, 170.0, 7.0, 0.045});
}

// A bright, rounded tone: sine with a little of the next two harmonics.
Buffer chirp(double hz, double seconds, double tau) {
    Osc a(Wave::Sine), b(Wave::Sine), c(Wave::Sine);
    const Adsr env{0.002, 0.0, 1.0, 0.0};
    return render(seconds, [&](double t) {
        const float v = a.next(hz) + 0.25f * b.next(2.0 * hz) + 0.08f * c.next(3.0 * hz);
        // The held time of 10 s is far beyond the chirps made here, so the release does not start
        // and tau alone sets the fade.
        return v * static_cast<float>(expDecay(t, tau)) * env.at(t, 10.0);
    });
}

Buffer coin() {
    Buffer out(samplesFor(0.2));
    mixInto(out, chirp(midiToHz(noteNumber("B5")), 0.08, 0.06), 0, 0.8f);
    // The second note starts 20 ms before the first ends, and 0.06 + 0.14 fills the 0.2 s buffer
    // exactly.
    mixInto(out, chirp(midiToHz(noteNumber("E6")), 0.14, 0.08), samplesFor(0.06), 1.0f);
    return finishEffect(std::move(out), 0.0f, 0.02);
}

Buffer buttonClick() {
    Osc tone(Wave::Sine);
    Osc edge(Wave::Triangle);
    Noise noise(601);
    OnePoleHP hp(2000.0);
    Buffer b = render(0.05, [&](double t) {
        // The decay times of 8, 3 and 2 ms make the bright layers vanish first, leaving a short
        // soft tone.
        const float v = tone.next(900.0) * static_cast<float>(expDecay(t, 0.008)) +
                        0.3f * edge.next(1800.0) * static_cast<float>(expDecay(t, 0.003)) +
                        0.3f * hp.process(noise.next()) * static_cast<float>(expDecay(t, 0.002));
        return v;
    });
    return finishEffect(std::move(b), 0.0f, 0.01);
}

Buffer buy() {
    Buffer out(samplesFor(0.35));
    playAt(out, bell, "G5", 0.0, 0.05, 0.7f);
    playAt(out, bell, "C6", 0.07, 0.05, 0.8f);
    playAt(out, bell, "E6", 0.14, 0.1, 0.9f);
    playAt(out, marimba, "C5", 0.14, 0.1, 0.5f);
    return finishEffect(std::move(out), 0.0f, 0.06);
}

Buffer win() {
    Buffer out(samplesFor(1.5));
    const std::array<const char*, 4> arp{"C5", "E5", "G5", "C6"};
    for (std::size_t i = 0; i < arp.size(); ++i) {
        const bool last = i + 1 == arp.size();
        // Notes start at 0, 0.12, 0.24 and 0.36 s. The last is held for 0.7 s so the phrase comes
        // to rest.
        playAt(out, squareLead, arp[i], 0.12 * static_cast<double>(i), last ? 0.7 : 0.1, 0.6f);
        playAt(out, marimba, arp[i], 0.12 * static_cast<double>(i), 0.1, 0.35f);
    }
    // 0.36 is the start of the last arpeggio note, 3 * 0.12, and the held time matches it too.
    // Change the spacing and this must follow.
    for (const char* n : {"C4", "E4", "G4"}) playAt(out, epiano, n, 0.36, 0.7, 0.25f);
    playAt(out, bell, "G6", 0.5, 0.2, 0.12f);
    return finishEffect(std::move(out), 0.0f, 0.1);
}

// Falling minor line: a darker, lower lead, the last note sagging flat.
Buffer sadLead(double hz, double gate, bool sag) {
    Osc tri(Wave::Triangle);
    Osc pulse(Wave::Square, 0.0, 0.4);
    LowPass2 lp(1200.0);
    const Adsr env{0.01, 0.1, 0.75, 0.25};
    return render(env.length(gate), [&](double t) {
        // Vibrato is faded in: none up to 0.2 s, half depth at 0.3 s, and the full 0.6 percent
        // from 0.4 s.
        double f = hz * (1.0 + 0.006 * std::clamp((t - 0.2) / 0.2, 0.0, 1.0) *
                                   std::sin(2.0 * kPi * 5.0 * t));
        // The glide lasts the held time plus the 0.25 s release, so the pitch is still sinking as
        // the note dies away. Keep 0.25 equal to the release in env.
        if (sag) f *= sweepExp(t, 1.0, 0.944, gate + 0.25);  // about a semitone down
        return lp.process(tri.next(f) + 0.35f * pulse.next(f)) * env.at(t, gate);
    });
}

Buffer lose() {
    Buffer out(samplesFor(1.8));
    const std::array<const char*, 4> line{"G4", "Eb4", "D4", "C4"};
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool last = i + 1 == line.size();
        const double hz = midiToHz(noteNumber(line[i]));
        // The last note starts at 0.75 s, and with 0.75 s held and 0.25 s of release it ends at
        // 1.75 s, inside the 1.8 s buffer.
        mixInto(out, sadLead(hz, last ? 0.75 : 0.2, last),
                samplesFor(0.25 * static_cast<double>(i)), 0.7f);
    }
    for (const char* n : {"C3", "Eb3", "G3"}) playAt(out, epiano, n, 0.75, 0.7, 0.22f);
    return finishEffect(std::move(out), 0.0f, 0.1);
}

Buffer wallBreak() {
    const double length = 1.0;
    Buffer out(samplesFor(length));
    Noise dice(701);

    // A bed of grinding rubble under everything.
    {
        Noise noise(702);
        LowPass2 lp(250.0);
        mixInto(out,
                render(length,
                       [&](double t) {
                           return lp.process(noise.next()) * static_cast<float>(expDecay(t, 0.35));
                       }),
                0, 1.2f);
    }
    // Crumbling: many short grains of filtered noise, thinning out as the pieces settle.
    for (int i = 0; i < 48; ++i) {
        // The dice are drawn in a fixed order: start, duration, cutoff, gain. Adding or moving a
        // draw changes the grains that follow.
        const double u = dice.unit();
        // Squaring pulls starts forward: u = 0.5 gives about 0.21 s, so roughly half the grains
        // begin in the first quarter of the span.
        const double start = 0.85 * u * u;  // denser early on
        const double dur = 0.01 + 0.03 * dice.unit();
        const double cutoff = 600.0 + 1900.0 * dice.unit();
        const float gain = static_cast<float>((0.35 + 0.65 * dice.unit()) * (1.0 - start));
        // A seed per grain, 800 to 847, keeps the grains from repeating the same stretch of noise.
        Noise noise(800 + static_cast<std::uint32_t>(i));
        LowPass2 lp(cutoff);
        mixInto(out,
                render(dur,
                       [&](double t) {
                           // Decay scales with the grain's duration, so short and long grains fade
                           // by the same proportion.
                           return lp.process(noise.next()) *
                                  static_cast<float>(expDecay(t, dur * 0.4));
                       }),
                samplesFor(start), gain * 1.4f);
    }
    // Thuds of blocks hitting the ground.
    const std::array<std::array<double, 2>, 4> thuds{
        {{0.0, 1.0}, {0.18, 0.7}, {0.42, 0.6}, {0.7, 0.4}}};
    // Pairs of start time and loudness. A new oscillator per thud starts the wave from the same
    // phase, and the last one ends at 0.95 s, within the clip.
    for (const auto& [start, weight] : thuds) {
        Osc body(Wave::Sine);
        mixInto(out,
                render(0.25,
                       [&](double t) {
                           return body.next(sweepExp(t, 110.0, 45.0, 0.08)) *
                                  static_cast<float>(expDecay(t, 0.08));
                       }),
                samplesFor(start), static_cast<float>(weight));
    }
    return finishEffect(std::move(out), 1.8f, 0.1);
}

}  // namespace

const std::vector<Recipe>& effectRecipes() {
    using K = ClipKind;
    // Built on the first call and kept until exit, so callers may hold pointers to the entries.
    // The two numbers bracket the rendered length in seconds; change a render length and they may
    // need to move with it.
    static const std::vector<Recipe> list{
        {"shot_human_1", K::Effect, 0.08, 0.16, shotHuman1},
        {"shot_human_2", K::Effect, 0.08, 0.16, shotHuman2},
        {"shot_human_3", K::Effect, 0.08, 0.16, shotHuman3},
        {"shot_enemy", K::Effect, 0.1, 0.2, shotEnemy},
        {"rocket_launch", K::Effect, 0.35, 0.65, rocketLaunch},
        {"impact_1", K::Effect, 0.05, 0.11, impact1},
        {"impact_2", K::Effect, 0.05, 0.11, impact2},
        {"impact_3", K::Effect, 0.05, 0.11, impact3},
        {"explosion", K::Effect, 0.7, 1.3, explosion},
        {"die_1", K::Effect, 0.25, 0.45, die1},
        {"die_2", K::Effect, 0.25, 0.45, die2},
        {"coin", K::Effect, 0.14, 0.26, coin},
        {"click", K::Effect, 0.03, 0.07, buttonClick},
        {"buy", K::Effect, 0.25, 0.45, buy},
        {"win", K::Effect, 1.1, 1.9, win},
        {"lose", K::Effect, 1.3, 2.3, lose},
        {"wall_break", K::Effect, 0.7, 1.3, wallBreak},
    };
    return list;
}

}  // namespace synth
