#include "dsp.hpp"

#include <algorithm>

namespace synth {

std::size_t samplesFor(double seconds) {
    if (!(seconds > 0.0)) return 0;
    return static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

float dbToGain(double db) {
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

namespace {

// Correction around a unit step at phase 0 for a waveform sampled with increment dt.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double wrap01(double x) {
    return x - std::floor(x);
}

}  // namespace

Osc::Osc(Wave wave, double startPhase, double pulseWidth)
    : wave_(wave), phase_(wrap01(startPhase)), pulseWidth_(std::clamp(pulseWidth, 0.05, 0.95)) {}

void Osc::setPulseWidth(double pw) {
    pulseWidth_ = std::clamp(pw, 0.05, 0.95);
}

float Osc::next(double hz, double phaseOffset) {
    // Keep well below Nyquist: the polyBLEP window needs dt < 0.5. Written without helper
    // calls because this runs for every sample of every voice, also in debug builds.
    double dt = hz / kSampleRate;
    if (dt < 0.0) dt = 0.0;
    if (dt > 0.45) dt = 0.45;
    double p = phase_;
    if (phaseOffset != 0.0) p = wrap01(p + phaseOffset);
    double v = 0.0;
    switch (wave_) {
        case Wave::Sine:
            v = std::sin(2.0 * kPi * p);
            break;
        case Wave::Saw:
            v = 2.0 * p - 1.0;
            if (dt > 0.0) v -= polyBlep(p, dt);
            break;
        case Wave::Square: {
            // Centred on zero whatever the width, so narrow pulses carry no DC.
            v = (p < pulseWidth_ ? 1.0 : -1.0) - (2.0 * pulseWidth_ - 1.0);
            if (dt > 0.0) {
                double q = p - pulseWidth_;
                if (q < 0.0) q += 1.0;
                v += polyBlep(p, dt) - polyBlep(q, dt);
            }
            break;
        }
        case Wave::Triangle:
            v = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
            break;
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(v);
}

Noise::Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}

double Noise::unit() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_ >> 8) / 16777216.0;
}

float Noise::next() {
    return static_cast<float>(unit() * 2.0 - 1.0);
}

namespace {

// Cubic ease from 1 to 0 over u in [0, 1]: steep at first like an exponential, but it
// lands exactly on zero.
double easeOut(double u) {
    if (u >= 1.0) return 0.0;
    const double v = u <= 0.0 ? 1.0 : 1.0 - u;
    return v * v * v;
}

}  // namespace

double Adsr::held(double t) const {
    if (t < attack) return t / attack;  // attack > 0 here, or t < attack could not hold
    if (decay <= 0.0) return sustain;
    return sustain + (1.0 - sustain) * easeOut((t - attack) / decay);
}

float Adsr::at(double t, double gate) const {
    if (t < 0.0) return 0.0f;
    if (t < gate) return static_cast<float>(held(t));
    if (release <= 0.0) return 0.0f;
    return static_cast<float>(held(gate) * easeOut((t - gate) / release));
}

double sweepExp(double t, double from, double to, double time) {
    if (time <= 0.0 || t >= time) return to;
    if (t <= 0.0) return from;
    return from * std::pow(to / from, t / time);
}

double sweepLin(double t, double from, double to, double time) {
    if (time <= 0.0 || t >= time) return to;
    if (t <= 0.0) return from;
    return from + (to - from) * (t / time);
}

OnePoleLP::OnePoleLP(double cutoffHz) {
    setCutoff(cutoffHz);
}

void OnePoleLP::setCutoff(double hz) {
    const double fc = std::clamp(hz, 1.0, 0.49 * kSampleRate);
    a_ = 1.0 - std::exp(-2.0 * kPi * fc / kSampleRate);
}

float OnePoleLP::process(float x) {
    y_ += a_ * (static_cast<double>(x) - y_);
    return static_cast<float>(y_);
}

OnePoleHP::OnePoleHP(double cutoffHz) : lp_(cutoffHz) {}

void mixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain) {
    if (offset >= dst.size()) return;
    const std::size_t n = std::min(src.size(), dst.size() - offset);
    float* out = dst.data() + offset;
    const float* in = src.data();
    for (std::size_t i = 0; i < n; ++i) out[i] += in[i] * gain;
}

void fadeEdges(Buffer& buf, double inSeconds, double outSeconds) {
    const std::size_t n = buf.size();
    const std::size_t fin = std::min(samplesFor(inSeconds), n);
    const std::size_t fout = std::min(samplesFor(outSeconds), n);
    for (std::size_t i = 0; i < fin; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(fin);
        buf[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * u));
    }
    // The last sample lands on exactly zero.
    for (std::size_t i = 0; i < fout; ++i) {
        const double u = fout > 1 ? static_cast<double>(i) / static_cast<double>(fout - 1) : 1.0;
        buf[n - fout + i] *= static_cast<float>(0.5 + 0.5 * std::cos(kPi * u));
    }
}

void removeDc(Buffer& buf, double cutoffHz) {
    OnePoleHP hp(cutoffHz);
    float* p = buf.data();
    for (std::size_t i = 0, n = buf.size(); i < n; ++i) p[i] = hp.process(p[i]);
}

void subtractMean(Buffer& buf) {
    if (buf.empty()) return;
    float* p = buf.data();
    const std::size_t n = buf.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += p[i];
    const auto mean = static_cast<float>(sum / static_cast<double>(n));
    for (std::size_t i = 0; i < n; ++i) p[i] -= mean;
}

void softClip(Buffer& buf, float drive) {
    if (!(drive > 0.0f)) return;
    float* p = buf.data();
    for (std::size_t i = 0, n = buf.size(); i < n; ++i) p[i] = std::tanh(p[i] * drive);
}

float peakOf(const Buffer& buf) {
    float peak = 0.0f;
    const float* p = buf.data();
    for (std::size_t i = 0, n = buf.size(); i < n; ++i) {
        const float a = std::fabs(p[i]);
        if (a > peak) peak = a;
    }
    return peak;
}

double rmsOf(const Buffer& buf) {
    if (buf.empty()) return 0.0;
    double sum = 0.0;
    const float* p = buf.data();
    for (std::size_t i = 0, n = buf.size(); i < n; ++i) sum += static_cast<double>(p[i]) * p[i];
    return std::sqrt(sum / static_cast<double>(buf.size()));
}

void normalisePeak(Buffer& buf, float peak) {
    const float p = peakOf(buf);
    if (!(p > 0.0f)) return;
    const float g = peak / p;
    float* d = buf.data();
    for (std::size_t i = 0, n = buf.size(); i < n; ++i) d[i] *= g;
}

}  // namespace synth
