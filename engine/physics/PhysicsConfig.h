// The project's physics data (assets/physics.json): layer names, which layer
// pairs meet, which layers answer overlap queries, gravity and the speed below
// which bounces stop.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace hw {

class World;

struct PhysicsConfig {
    static constexpr int kMaxLayers = 16;  // Box2D's category bits are 16 wide

    std::vector<std::string> layers{"Default"};
    // masks[i]: bit j set when layer i meets layer j (always symmetric).
    std::array<uint16_t, kMaxLayers> masks{};
    // Bit i set when layer i takes part in overlap queries.
    uint32_t queryMask = 0;
    Vec2 gravity{0, -9.81f};
    // Approach speed (units/s) below which contacts do not bounce. Much lower than
    // 1 and resting bodies may never settle: each step's gravity (0.2 units/s at
    // 50 Hz) is then enough to bounce, the more so the bouncier they are.
    float restitutionThreshold = 1.0f;

    bool Meets(int layerA, int layerB) const;

    // What a world without physics.json runs on: the world's layer names, every
    // pair meets, every layer answers queries.
    static PhysicsConfig Permissive(const World& w);
};

}  // namespace hw
