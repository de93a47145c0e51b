// A physics step finds its room ready: what its lists need is made when shapes
// are, not in the step. This file replaces the global operator new of its test
// program with one that counts while a test asks it to, on the test's thread.
// (Box2D takes its memory through malloc, which this cannot see; the battle
// benchmark counts that.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "tests/engine/physics/PhysicsTestWorld.h"

namespace {

thread_local bool counting = false;
long allocations = 0;

}  // namespace

// The other forms of new end here, and every delete in operator delete(void*).
void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace hw {
namespace {

using test::AddBody;
using test::AddBox;
using test::AddCircle;
using test::PhysicsTestWorld;

class CountsSensorContacts : public Behaviour {
  public:
    void OnSensorContact(Collider2D&) override { ++count; }
    int count = 0;
};

TEST(StepAllocation, TheCountingAllocatorSeesAVectorGrow) {
    std::vector<int> v;
    allocations = 0;
    counting = true;
    v.resize(100);
    counting = false;
    EXPECT_EQ(allocations, 1);
}

// Most of a crowd of sensors is switched off, the world steps with the few
// left, then the whole crowd comes back at once, each probe inside the zone and
// inside an enemy: that step holds more shapes and begins more contacts than
// any before (two pairs per probe; room is kept for twice as many pairs as
// there are shapes).
TEST(StepAllocation, AStepWithMoreShapesAndContactsThanEverAllocatesNothing) {
    PhysicsTestWorld w;
    Entity* zone = w.Make("Zone", {0, 0}, "Zone", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {80, 80}, true);
        e.Add<CountsSensorContacts>();
    });
    std::vector<Entity*> crowd;
    for (int i = 0; i < 300; ++i) {
        const Vec2 at{static_cast<float>(i % 20) * 2 - 20, static_cast<float>(i / 20) * 2 - 15};
        crowd.push_back(w.Make("Probe", at, "Probe", [](Entity& e) { AddCircle(e, 0.3f, true); }));
        crowd.push_back(w.Make("Enemy", at, "Enemy", [](Entity& e) { AddBox(e, {1, 1}, true); }));
    }
    for (std::size_t i = 20; i < crowd.size(); ++i) crowd[i]->SetActive(false);
    for (int i = 0; i < 5; ++i) w.Steps();
    auto* zoneHits = zone->GetBehaviour<CountsSensorContacts>();
    const int before = zoneHits->count;
    for (Entity* e : crowd) e->SetActive(true);

    allocations = 0;
    counting = true;
    for (int i = 0; i < 3; ++i) w.physics->FixedStep(*w.world, World::kFixedStep);
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(zoneHits->count - before, 290);  // the probes that came back
    EXPECT_EQ(w.physics->EnabledBodyCount(), 601);
}

}  // namespace
}  // namespace hw
