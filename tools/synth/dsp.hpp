// Small sound building blocks every recipe is made of: oscillators, noise, envelopes,
// sweeps, one-pole filters and whole-buffer helpers (fades, clipping, normalisation).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr int kSampleRate = 22050;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Number of whole samples covering the given time (never negative).
std::size_t samplesFor(double seconds);
// Time of sample i in seconds.
inline double timeOf(std::size_t i) {
    return static_cast<double>(i) / kSampleRate;
}
double midiToHz(double midi);
float dbToGain(double db);

enum class Wave { Sine, Square, Saw, Triangle };

// Phase-accumulating oscillator. Square and saw smooth their jumps (polyBLEP) so high
// notes do not fold back into harsh, inharmonic whistles.
class Osc {
  public:
    explicit Osc(Wave wave, double startPhase = 0.0, double pulseWidth = 0.5);
    // One sample at the given frequency; phaseOffset (in cycles) allows FM and vibrato.
    float next(double hz, double phaseOffset = 0.0);
    void setPulseWidth(double pw);

  private:
    Wave wave_;
    double phase_;
    double pulseWidth_;
};

// White noise from a fixed-seed xorshift, so every build renders the same bytes.
class Noise {
  public:
    explicit Noise(std::uint32_t seed);
    float next();   // uniform in [-1, 1)
    double unit();  // uniform in [0, 1)

  private:
    std::uint32_t state_;
};

// Attack / decay / sustain / release over a held gate. The curves reach their targets
// exactly (no exponential tail cut off), so a note fades to true zero.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;

    float at(double t, double gate) const;
    double length(double gate) const { return gate + release; }

  private:
    double held(double t) const;  // level while the gate is open
};

inline double expDecay(double t, double tau) {
    return tau <= 0.0 ? 0.0 : std::exp(-t / tau);
}
// Exponential glide from `from` to `to` over `time` seconds, holding `to` afterwards.
double sweepExp(double t, double from, double to, double time);
double sweepLin(double t, double from, double to, double time);

class OnePoleLP {
  public:
    explicit OnePoleLP(double cutoffHz);
    void setCutoff(double hz);
    float process(float x);

  private:
    double a_ = 0.0;
    double y_ = 0.0;
};

class OnePoleHP {
  public:
    explicit OnePoleHP(double cutoffHz);
    void setCutoff(double hz) { lp_.setCutoff(hz); }
    float process(float x) { return x - lp_.process(x); }

  private:
    OnePoleLP lp_;
};

// Two one-poles in series: a gentle 12 dB/octave slope, still cheap.
class LowPass2 {
  public:
    explicit LowPass2(double cutoffHz) : a_(cutoffHz), b_(cutoffHz) {}
    void setCutoff(double hz) {
        a_.setCutoff(hz);
        b_.setCutoff(hz);
    }
    float process(float x) { return b_.process(a_.process(x)); }

  private:
    OnePoleLP a_, b_;
};

// Adds src * gain into dst starting at sample `offset`; whatever falls past dst is dropped.
void mixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain);
// Raised-cosine fade in and out so a clip never starts or stops with a click.
void fadeEdges(Buffer& buf, double inSeconds, double outSeconds);
// Gentle high-pass that drains any DC a one-shot picked up.
void removeDc(Buffer& buf, double cutoffHz = 20.0);
// Removes the average without filtering: keeps a loop's seam intact.
void subtractMean(Buffer& buf);
// tanh saturation: rounds off peaks instead of clipping them flat.
void softClip(Buffer& buf, float drive);
// Scales so the largest magnitude equals `peak` (silence stays silence).
void normalisePeak(Buffer& buf, float peak);
float peakOf(const Buffer& buf);
double rmsOf(const Buffer& buf);

}  // namespace synth
