// A physics step finds its room ready: what its lists need is made when shapes
// are, not in the step. The counter sees operator new on the test's thread
// (Box2D takes its memory through malloc, which it does not count under the
// sanitizers; the battle benchmark counts that.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestWorld.h"
#include "tests/support/AllocCounter.h"

namespace hw {
namespace {

using test::AddBody;
using test::AddBox;
using test::AddCircle;
using test::ContactLog;
using test::PhysicsTestWorld;

class CountsSensorContacts : public Behaviour {
  public:
    void OnSensorContact(Collider2D&) override { ++count; }
    int count = 0;
};

TEST(StepAllocation, TheCountingAllocatorSeesAVectorGrow) {
    std::vector<int> v;
    EXPECT_EQ(test::AllocationsIn([&] { v.resize(100); }), 1);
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

    EXPECT_EQ(test::AllocationsIn([&] {
                  for (int i = 0; i < 3; ++i) w.physics->FixedStep(*w.world, World::kFixedStep);
              }),
              0);
    EXPECT_EQ(zoneHits->count - before, 290);  // the probes that came back
    EXPECT_EQ(w.physics->EnabledBodyCount(), 601);
}

// Spares made switched off, as a pool makes them ahead of need: swept probes,
// falling coins with a Rigidbody2D, and enemies with two shapes. More of them
// than the body lists hold room for at first (256). Each entity's place in
// the order made is its name, so two worlds can be compared.
struct SpareCrowd {
    static constexpr int kEach = 120;
    test::PhysicsTestWorld w;
    Entity* zone = nullptr;
    std::vector<Entity*> spares;
    int made = 0;

    explicit SpareCrowd(bool ready) {
        w.Make("Ground", {0, -30}, "Ground", [](Entity& e) {
            AddBody(e, RigidbodyType::Static);
            AddBox(e, {200, 2});
        });
        zone = w.Make("Zone", {0, 0}, "Zone", [](Entity& e) {
            AddBody(e, RigidbodyType::Static);
            AddBox(e, {60, 60}, true);
            e.Add<ContactLog>();
        });
        for (int i = 0; i < kEach; ++i) {
            const float x = static_cast<float>(i % 12) * 4 - 24;
            const float y = static_cast<float>(i / 12) * 2 - 10;
            Spare("Probe", {x, y}, [](Entity& e) { AddCircle(e, 0.5f, true); });
            Spare("Coin", {x + 1, y}, [](Entity& e) {
                AddBody(e, RigidbodyType::Dynamic);
                AddCircle(e, 0.4f);
            });
            Spare("Enemy", {x + 2, y}, [](Entity& e) {
                AddBox(e, {1, 1}, true);
                AddCircle(e, 0.3f, true);
                e.Add<ContactLog>();
            });
        }
        w.Steps(3);
        if (ready) w.physics->ReadyBodies();
    }
    void Spare(const char* layer, Vec2 at, const std::function<void(Entity&)>& build) {
        const std::string name = std::to_string(made++);
        spares.push_back(w.Make(name, at, layer, [&](Entity& e) {
            e.SetActive(false);
            build(e);
        }));
    }
    // Adds every contact each entity heard since the last call, by name, in the
    // order heard, and which spare the coin query picks at a few points.
    void Trace(std::vector<std::string>& out) {
        auto log = [&](Entity& e) {
            if (auto* l = e.GetBehaviour<ContactLog>()) {
                for (const auto& h : l->hits) out.push_back(e.Name() + "<" + h.other->GetEntity().Name());
                l->hits.clear();
            }
        };
        log(*zone);
        for (Entity* e : spares) log(*e);
        for (float x = -24; x < 24; x += 5) {
            const Collider2D* c = w.physics->OverlapCircle({x, -28}, 6, 1u << w.world->LayerIndex("Coin"));
            out.push_back(c ? c->GetEntity().Name() : "none");
        }
    }
};

TEST(StepAllocation, ASpareMadeReadySwitchesOnForTheFirstTimeWithoutAllocating) {
    SpareCrowd crowd(true);
    EXPECT_EQ(test::AllocationsIn([&] {
                  for (Entity* e : crowd.spares) e->SetActive(true);
              }),
              0);
    EXPECT_EQ(crowd.w.physics->EnabledBodyCount(), 2 + 3 * SpareCrowd::kEach);
}

// Making the records ahead changes nothing the game sees: the same contacts in
// the same order, the same query picks, with spares switched on, off, destroyed
// and replaced by new entities in between.
TEST(StepAllocation, SparesMadeReadyPlayAsSparesThatWerent) {
    std::vector<std::string> traces[2];
    for (const bool ready : {false, true}) {
        SpareCrowd crowd(ready);
        for (std::size_t i = 0; i < crowd.spares.size(); i += 2) crowd.spares[i]->SetActive(true);
        crowd.w.Steps(20);
        for (std::size_t i = 0; i < crowd.spares.size(); i += 3) crowd.spares[i]->SetActive(false);
        for (std::size_t i = 1; i < crowd.spares.size(); i += 2) crowd.spares[i]->SetActive(true);
        crowd.w.Steps(20);
        std::vector<std::string>& trace = traces[ready ? 1 : 0];
        crowd.Trace(trace);
        for (std::size_t i = 0; i < crowd.spares.size(); i += 7) {
            crowd.w.world->Destroy(crowd.spares[i]);
            crowd.Spare("Probe", {static_cast<float>(i % 40) - 20, 0},
                        [](Entity& e) { AddCircle(e, 0.5f, true); });
            crowd.spares[i] = crowd.spares.back();
            crowd.spares.pop_back();
        }
        for (Entity* e : crowd.spares) e->SetActive(true);
        crowd.w.Steps(60);
        crowd.Trace(trace);
    }
    EXPECT_GT(traces[0].size(), 250u);  // the comparison has something to compare
    EXPECT_EQ(traces[0], traces[1]);
}

// Box2D's broad phase is given its room when the physics world is made. Its
// stepped world must then play exactly as a new Box2D world does: the same
// proxy numbers and tree, the same contacts in the same order with the same
// fixture first, and the same motion to the last bit, through a pile of more
// bodies than that room, bodies taken away and new ones made in their places.
TEST(StepAllocation, TheSteppedWorldGivenRoomAheadPlaysAsANewOne) {
    auto play = [](b2World& world) {
        std::vector<uint32_t> out;
        std::vector<b2Body*> bodies;
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        auto add = [&](b2BodyType type, float x, float y, float size, bool box) {
            b2BodyDef def;
            def.type = type;
            def.position.Set(x, y);
            def.userData.pointer = bodies.size() + 1;
            b2Body* b = world.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = size;
            b2PolygonShape square;
            square.SetAsBox(size, size);
            b->CreateFixture(box ? static_cast<b2Shape*>(&square) : &circle, 1);
            bodies.push_back(b);
        };
        add(b2_staticBody, 0, -1, 40, true);
        for (int i = 0; i < 400; ++i) add(b2_dynamicBody, next() * 60 - 30, 40 + next() * 80, 0.3f + next(), i % 3 == 0);
        for (int step = 0; step < 240; ++step) {
            if (step == 120)
                for (std::size_t i = 1; i < bodies.size(); i += 4) {
                    world.DestroyBody(bodies[i]);
                    bodies[i] = nullptr;
                }
            if (step == 121)
                for (int i = 0; i < 100; ++i) add(b2_dynamicBody, next() * 60 - 30, 40 + next() * 20, 0.5f, i % 2 == 0);
            world.Step(1.0f / 50, 8, 3);
            if (step % 10 == 0) {
                // Every proxy, by number, in the order the tree holds them.
                struct Proxies {
                    const b2BroadPhase* broadPhase;
                    std::vector<uint32_t>* out;
                    bool QueryCallback(int32 id) {
                        const auto* p = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(id));
                        out->push_back(static_cast<uint32_t>(id));
                        out->push_back(static_cast<uint32_t>(p->fixture->GetBody()->GetUserData().pointer));
                        return true;
                    }
                };
                const b2BroadPhase& bp = world.GetContactManager().m_broadPhase;
                Proxies all{&bp, &out};
                b2AABB everywhere;
                everywhere.lowerBound.Set(-1e4f, -1e4f);
                everywhere.upperBound.Set(1e4f, 1e4f);
                bp.Query(&all, everywhere);
            }
            for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
                out.push_back(static_cast<uint32_t>(c->GetFixtureA()->GetBody()->GetUserData().pointer));
                out.push_back(static_cast<uint32_t>(c->GetFixtureB()->GetBody()->GetUserData().pointer));
                out.push_back(c->IsTouching());
            }
        }
        for (const b2Body* b : bodies) {
            if (!b) continue;
            uint32_t bits[3];
            const float at[3] = {b->GetPosition().x, b->GetPosition().y, b->GetAngle()};
            std::memcpy(bits, at, sizeof bits);
            out.insert(out.end(), bits, bits + 3);
        }
        return out;
    };
    test::PhysicsTestWorld w;
    b2World& grown = w.physics->Raw();
    b2World fresh(grown.GetGravity());
    // The stepped world's own switched-off body, which holds no shape.
    b2BodyDef flag;
    flag.type = b2_staticBody;
    flag.enabled = false;
    fresh.CreateBody(&flag);

    const std::vector<uint32_t> a = play(fresh);
    const std::vector<uint32_t> b = play(grown);
    EXPECT_GT(fresh.GetContactCount(), 100);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace hw
