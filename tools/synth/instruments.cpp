#include "instruments.hpp"

#include <algorithm>
#include <array>

#include "voice.hpp"

namespace synth {

Buffer kick(double weight) {
    Osc body(Wave::Sine);
    Noise click(5);
    OnePoleLP clickTone(2500.0);
    return render(0.4, [&](double t) {
        const double hz = sweepExp(t, 150.0, 46.0, 0.09);
        const double amp = expDecay(t, 0.11 + 0.04 * weight);
        const float tick = clickTone.process(click.next()) * static_cast<float>(expDecay(t, 0.003));
        return std::tanh(1.6f * body.next(hz) * static_cast<float>(amp)) + 0.25f * tick;
    });
}

Buffer snare(std::uint32_t seed) {
    Osc tone(Wave::Sine);
    Noise noise(seed);
    OnePoleHP hp(1200.0);
    LowPass2 lp(6000.0);
    return render(0.25, [&](double t) {
        const double hz = sweepExp(t, 240.0, 180.0, 0.03);
        const float body = tone.next(hz) * static_cast<float>(0.55 * expDecay(t, 0.045));
        const float rattle =
            lp.process(hp.process(noise.next())) * static_cast<float>(expDecay(t, 0.07));
        return body + 0.9f * rattle;
    });
}

Buffer clap(std::uint32_t seed) {
    Noise noise(seed);
    OnePoleHP hp1(900.0), hp2(900.0);
    LowPass2 lp(2800.0);
    return render(0.3, [&](double t) {
        // A few hands a hair apart, then the room.
        double env = 0.0;
        for (double start : {0.0, 0.011, 0.022}) {
            if (t >= start) env = std::max(env, expDecay(t - start, 0.006));
        }
        if (t >= 0.03) env = std::max(env, 0.8 * expDecay(t - 0.03, 0.09));
        return lp.process(hp2.process(hp1.process(noise.next()))) * static_cast<float>(env) * 1.6f;
    });
}

Buffer hat(bool open, std::uint32_t seed) {
    Noise noise(seed);
    OnePoleHP hp1(6500.0), hp2(6500.0);
    OnePoleLP lp(9500.0);
    const double tau = open ? 0.08 : 0.016;
    return render(open ? 0.3 : 0.07, [&](double t) {
        return lp.process(hp2.process(hp1.process(noise.next()))) *
               static_cast<float>(expDecay(t, tau));
    });
}

Buffer shaker(std::uint32_t seed) {
    Noise noise(seed);
    OnePoleHP hp(4000.0);
    LowPass2 lp(8000.0);
    const Adsr env{0.008, 0.03, 0.0, 0.0};
    return render(0.09,
                  [&](double t) { return lp.process(hp.process(noise.next())) * env.at(t, 0.09); });
}

Buffer bassPluck(double hz, double gate) {
    Osc saw(Wave::Saw);
    Osc sub(Wave::Sine);
    LowPass2 lp(1500.0);
    const Adsr env{0.004, 0.12, 0.65, 0.06};
    return render(env.length(gate), [&](double t) {
        lp.setCutoff(260.0 + 1500.0 * expDecay(t, 0.07));
        const float v = lp.process(0.8f * saw.next(hz)) + 0.55f * sub.next(hz);
        return v * env.at(t, gate);
    });
}

Buffer softBass(double hz, double gate) {
    Osc sine(Wave::Sine);
    Osc tri(Wave::Triangle);
    OnePoleLP lp(1200.0);
    const Adsr env{0.012, 0.25, 0.7, 0.18};
    return render(env.length(gate), [&](double t) {
        return lp.process(sine.next(hz) + 0.25f * tri.next(hz)) * env.at(t, gate);
    });
}

Buffer squareLead(double hz, double gate) {
    Osc pulse(Wave::Square, 0.0, 0.35);
    Osc tri(Wave::Triangle);
    LowPass2 lp(2000.0);
    const Adsr env{0.008, 0.12, 0.7, 0.09};
    const double cutoff = std::clamp(hz * 3.2, 900.0, 2600.0);
    return render(env.length(gate), [&](double t) {
        const double depth = 0.004 * std::clamp((t - 0.15) / 0.2, 0.0, 1.0);
        const double f = hz * (1.0 + depth * std::sin(2.0 * kPi * 5.5 * t));
        lp.setCutoff(cutoff * (1.0 + 0.6 * expDecay(t, 0.05)));
        return lp.process(0.55f * pulse.next(f) + 0.45f * tri.next(f)) * env.at(t, gate);
    });
}

Buffer flute(double hz, double gate) {
    Osc sine(Wave::Sine);
    Osc octave(Wave::Sine);
    Noise breath(77);
    LowPass2 breathTone(1800.0);
    const Adsr env{0.06, 0.15, 0.85, 0.22};
    return render(env.length(gate), [&](double t) {
        const double depth = 0.005 * std::clamp((t - 0.2) / 0.3, 0.0, 1.0);
        const double f = hz * (1.0 + depth * std::sin(2.0 * kPi * 5.0 * t));
        const float tone = sine.next(f) + 0.12f * octave.next(2.0 * f);
        const float air = 0.05f * breathTone.process(breath.next());
        return (tone + air) * env.at(t, gate);
    });
}

Buffer pad(double hz, double gate) {
    Osc a(Wave::Saw, 0.0), b(Wave::Saw, 0.33), c(Wave::Saw, 0.71);
    LowPass2 lp(std::min(hz * 4.0, 900.0));
    const Adsr env{0.5, 0.6, 0.8, 0.9};
    return render(env.length(gate), [&](double t) {
        const float v = a.next(hz * 0.996) + b.next(hz) + c.next(hz * 1.0045);
        return lp.process(0.33f * v) * env.at(t, gate);
    });
}

Buffer marimba(double hz, double gate) {
    Osc fundamental(Wave::Sine);
    Osc overtone(Wave::Sine);
    const bool withOvertone = hz * 4.0 < 7000.0;
    const Adsr strike{0.002, 0.0, 1.0, 0.0};
    return render(std::max(gate, 0.1) + 0.5, [&](double t) {
        float v = fundamental.next(hz) * static_cast<float>(expDecay(t, 0.3));
        if (withOvertone)
            v += 0.3f * overtone.next(4.0 * hz) * static_cast<float>(expDecay(t, 0.04));
        return v * strike.at(t, 10.0);
    });
}

Buffer epiano(double hz, double gate) {
    Osc carrier(Wave::Sine);
    Osc modulator(Wave::Sine);
    const Adsr env{0.004, 0.6, 0.35, 0.3};
    return render(env.length(gate), [&](double t) {
        const double index = 1.1 * expDecay(t, 0.25) + 0.15;
        const double offset = index * modulator.next(hz) / (2.0 * kPi);
        return carrier.next(hz, offset) * env.at(t, gate);
    });
}

Buffer bell(double hz, double gate) {
    // A few partials, the higher ones dying sooner; the slightly stretched fourth gives the
    // shimmer. Anything above the bright-but-not-shrill limit is left out.
    struct Partial {
        double ratio;
        float level;
    };
    static constexpr std::array<Partial, 4> kPartials{
        {{1.0, 1.0f}, {2.0, 0.4f}, {3.0, 0.18f}, {4.16, 0.1f}}};
    std::array<Osc, 4> oscs{Osc(Wave::Sine), Osc(Wave::Sine), Osc(Wave::Sine), Osc(Wave::Sine)};
    const Adsr strike{0.002, 0.0, 1.0, 0.0};
    return render(gate + 0.6, [&](double t) {
        float v = 0.0f;
        for (std::size_t i = 0; i < kPartials.size(); ++i) {
            const double f = hz * kPartials[i].ratio;
            if (f > 6000.0) break;
            v += kPartials[i].level * oscs[i].next(f) *
                 static_cast<float>(expDecay(t, 0.4 / kPartials[i].ratio));
        }
        return v * strike.at(t, 10.0);
    });
}

Buffer stab(double hz, double gate) {
    Osc tri(Wave::Triangle);
    Osc pulse(Wave::Square, 0.0, 0.5);
    LowPass2 lp(1800.0);
    const Adsr env{0.003, 0.08, 0.3, 0.06};
    return render(env.length(gate), [&](double t) {
        return lp.process(tri.next(hz) + 0.3f * pulse.next(hz)) * env.at(t, gate);
    });
}

}  // namespace synth
