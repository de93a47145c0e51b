// Small vector and colour types shared by every engine subsystem and the game.
#pragma once

#include <bit>
#include <climits>
#include <cmath>

namespace hw {

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

// World positions are three floats; z is 0 for everything the game places.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
};

inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// a + b for a step b >= 0 that stops at the largest int instead of overflowing: counts
// that go on from saved values, which may hold anything.
inline int AddUpToMax(int a, int b) {
    return a > INT_MAX - b ? INT_MAX : a + b;
}
inline float Clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}
inline float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The cosine and sine of deg degrees. Most transforms are not turned at all:
// for those the answer needs no trigonometry (cos 0 is 1, sin of either zero
// is that zero, as the library gives them).
struct CosSin {
    float c = 1, s = 0;
};
inline CosSin TurnOf(float deg) {
    const float r = deg * kDegToRad;
    if (r == 0) return {1, r};
    return {std::cos(r), std::sin(r)};
}
inline Vec2 Rotate(Vec2 v, CosSin t) {
    return {v.x * t.c - v.y * t.s, v.x * t.s + v.y * t.c};
}
// Rotates v by deg degrees counter-clockwise about the screen normal.
inline Vec2 Rotate(Vec2 v, float deg) {
    return Rotate(v, TurnOf(deg));
}

// TurnOf for the last angle asked, kept: a sprite or a bullet that keeps its
// heading from frame to frame pays for its trigonometry once.
class TurnCache {
  public:
    CosSin Of(float deg) {
        if (std::bit_cast<unsigned>(deg) != bits_) {
            bits_ = std::bit_cast<unsigned>(deg);
            turn_ = TurnOf(deg);
        }
        return turn_;
    }

  private:
    unsigned bits_ = 0;  // the bits of +0 degrees, whose turn is the default
    CosSin turn_;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: lower-left corner in world units
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

}  // namespace hw
