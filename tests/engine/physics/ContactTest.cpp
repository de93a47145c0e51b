#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestWorld.h"

namespace hw {
namespace {

using test::AddBody;
using test::AddBox;
using test::AddCircle;
using test::ContactLog;
using test::PhysicsTestWorld;

// --- A collider moved by its transform meets every kind of body, and both sides hear of it.

struct SensorCase {
    const char* name;
    std::optional<RigidbodyType> target;  // nullopt: the target is moved by its transform too
    bool probeSensor;
    bool targetSensor;
};
void PrintTo(const SensorCase& c, std::ostream* out) {
    *out << c.name;
}

class SensorContactTest : public ::testing::TestWithParam<SensorCase> {};

TEST_P(SensorContactTest, MovedProbeAndTargetEachGetTheOthersColliderOncePerPass) {
    const SensorCase& tc = GetParam();
    PhysicsTestWorld w;
    Entity* target = w.Make("Target", {0, 0}, "Zone", [&](Entity& e) {
        if (tc.target) AddBody(e, *tc.target, 0);
        AddBox(e, {1, 1}, tc.targetSensor);
        e.Add<ContactLog>();
    });
    Entity* probe = w.Make("Probe", {-3, 0}, "Probe", [&](Entity& e) {
        AddCircle(e, 0.1f, tc.probeSensor);
        e.Add<ContactLog>();
    });
    auto* probeLog = probe->GetBehaviour<ContactLog>();
    auto* targetLog = target->GetBehaviour<ContactLog>();

    // Across the box and back, 6 units/s, written into the transform every frame
    // as the game moves bullets.
    std::vector<float> hitAt;
    for (int dir : {1, -1}) {
        for (int frame = 0; frame < 60; ++frame) {
            const std::size_t before = probeLog->hits.size();
            PhysicsTestWorld::MoveBy(*probe, {dir * 0.1f, 0});
            w.Frames();
            if (probeLog->hits.size() != before)
                hitAt.push_back(probe->GetTransform().Position().x);
        }
    }

    ASSERT_EQ(probeLog->hits.size(), 2u);
    ASSERT_EQ(targetLog->hits.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(probeLog->hits[i].other, target->GetComponent<Collider2D>());
        EXPECT_EQ(targetLog->hits[i].other, probe->GetComponent<Collider2D>());
        EXPECT_TRUE(probeLog->hits[i].sensor);
        EXPECT_TRUE(targetLog->hits[i].sensor);
    }
    // Touching starts at |x| = 0.6, and is seen at the first step after the probe's
    // transform got there; frames (60 Hz) and steps (50 Hz) differ by at most a frame.
    ASSERT_EQ(hitAt.size(), 2u);
    EXPECT_GT(hitAt[0], -0.61f);
    EXPECT_LT(hitAt[0], -0.39f);
    EXPECT_LT(hitAt[1], 0.61f);
    EXPECT_GT(hitAt[1], 0.39f);
    // A sensor pushes nothing: the probe's own transform was never overridden.
    EXPECT_FLOAT_EQ(probe->GetTransform().Position().y, 0);
    EXPECT_FLOAT_EQ(target->GetTransform().Position().x, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SensorContactTest,
    ::testing::Values(SensorCase{"Static", RigidbodyType::Static, true, false},
                      SensorCase{"StaticSensor", RigidbodyType::Static, true, true},
                      SensorCase{"SolidProbeIntoStaticSensor", RigidbodyType::Static, false, true},
                      SensorCase{"Kinematic", RigidbodyType::Kinematic, true, false},
                      SensorCase{"KinematicSensor", RigidbodyType::Kinematic, true, true},
                      SensorCase{"Dynamic", RigidbodyType::Dynamic, true, false},
                      SensorCase{"DynamicSensor", RigidbodyType::Dynamic, true, true},
                      SensorCase{"MovedByTransform", std::nullopt, true, false},
                      SensorCase{"MovedByTransformSensor", std::nullopt, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A bouncing ball: one OnBodyContact per bounce, then one for the landing.

struct BounceCase {
    float threshold;
    int bounces;  // impacts faster than the threshold bounce back
};
void PrintTo(const BounceCase& c, std::ostream* out) {
    *out << "threshold " << c.threshold << " gives " << c.bounces << " bounces";
}

class BounceTest : public ::testing::TestWithParam<BounceCase> {};

TEST_P(BounceTest, EachBounceIsOneBodyContactOnBothSides) {
    const BounceCase tc = GetParam();
    std::string cfg = test::kTestPhysics;
    cfg.insert(cfg.rfind('}'), ", \"restitutionThreshold\": " + std::to_string(tc.threshold));
    PhysicsTestWorld w(cfg);
    Entity* ground = w.Make("Ground", {0, 0}, "Ground", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {20, 1});
        e.Add<ContactLog>();
    });
    Entity* ball = w.Make("Ball", {0, 5}, "Ball", [](Entity& e) {
        AddBody(e, RigidbodyType::Dynamic);
        AddCircle(e, 0.25f).SetBounciness(0.5f);
        e.Add<ContactLog>();
    });
    auto* ballLog = ball->GetBehaviour<ContactLog>();
    auto* rb = ball->GetComponent<Rigidbody2D>();

    std::vector<int> contactSteps, bounceSteps;
    std::vector<float> impact, rebound;
    float vyBefore = 0;
    for (int step = 0; step < 600; ++step) {
        const std::size_t before = ballLog->hits.size();
        w.Steps();
        const float vy = rb->Velocity().y;
        if (ballLog->hits.size() != before) contactSteps.push_back(step);
        if (vyBefore < -0.05f && vy > 0.05f) {
            bounceSteps.push_back(step);
            // The speed Box2D compares is the one after this step's gravity.
            impact.push_back(-vyBefore + 9.81f * World::kFixedStep);
            rebound.push_back(vy);
        }
        vyBefore = vy;
    }

    ASSERT_EQ(static_cast<int>(bounceSteps.size()), tc.bounces);
    // Every contact came with a bounce in the same step, but the last: the landing.
    ASSERT_EQ(contactSteps.size(), bounceSteps.size() + 1);
    for (std::size_t i = 0; i < bounceSteps.size(); ++i) EXPECT_EQ(contactSteps[i], bounceSteps[i]);
    EXPECT_NEAR(rb->Velocity().y, 0, 1e-3);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);
    for (std::size_t i = 0; i < impact.size(); ++i) {
        EXPECT_GT(impact[i], tc.threshold);
        EXPECT_NEAR(rebound[i] / impact[i], 0.5f, 0.05f) << "bounce " << i;
    }
    const ContactLog* groundLog = ground->GetBehaviour<ContactLog>();
    EXPECT_EQ(groundLog->hits.size(), contactSteps.size());
    for (const auto& h : groundLog->hits) {
        EXPECT_FALSE(h.sensor);
        EXPECT_EQ(h.other, ball->GetComponent<Collider2D>());
    }
}

// Dropped from 5 units, it hits at about 9.2, 4.8, 2.5, 1.3, 0.9, 0.5 and 0.3 units/s.
INSTANTIATE_TEST_SUITE_P(Thresholds, BounceTest,
                         ::testing::Values(BounceCase{1.0f, 4}, BounceCase{0.5f, 6}),
                         [](const ::testing::TestParamInfo<BounceCase>& info) {
                             return "Bounces" + std::to_string(info.param.bounces);
                         });

// --- Only the layer pairs listed in "collide" ever meet.

struct LayerCase {
    const char* a;
    const char* b;
    bool meets;
};
void PrintTo(const LayerCase& c, std::ostream* out) {
    *out << c.a << (c.meets ? " meets " : " misses ") << c.b;
}

class LayerFilterTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerFilterTest, OverlappingCollidersMeetOnlyWhenTheirPairIsListed) {
    const LayerCase tc = GetParam();
    PhysicsTestWorld w;
    auto make = [&](const char* name, const char* layer, Vec2 at) {
        return w.Make(name, at, layer, [](Entity& e) {
            AddCircle(e, 0.5f, true);
            e.Add<ContactLog>();
        });
    };
    Entity* a = make("A", tc.a, {0, 0});
    Entity* b = make("B", tc.b, {0.2f, 0});
    for (int i = 0; i < 20; ++i) {
        PhysicsTestWorld::MoveBy(*a, {0.01f, 0});
        w.Frames();
    }
    const int expected = tc.meets ? 1 : 0;
    EXPECT_EQ(static_cast<int>(a->GetBehaviour<ContactLog>()->hits.size()), expected);
    EXPECT_EQ(static_cast<int>(b->GetBehaviour<ContactLog>()->hits.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, LayerFilterTest,
    ::testing::Values(LayerCase{"Probe", "Zone", true}, LayerCase{"Zone", "Probe", true},
                      LayerCase{"Enemy", "Enemy", true}, LayerCase{"Probe", "Probe", false},
                      LayerCase{"Zone", "Zone", false}, LayerCase{"Probe", "Coin", false},
                      LayerCase{"Ghost", "Probe", false}, LayerCase{"Default", "Default", false}),
    [](const auto& info) { return std::string(info.param.a) + info.param.b; });

TEST(LayerFilter, ChangingAnEntitysLayerChangesWhatItMeets) {
    PhysicsTestWorld w;
    Entity* zone = w.Make("Zone", {0, 0}, "Zone", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {1, 1}, true);
    });
    Entity* probe = w.Make("Probe", {0, 0}, "Ghost", [](Entity& e) {
        AddCircle(e, 0.2f, true);
        e.Add<ContactLog>();
    });
    (void)zone;
    auto* log = probe->GetBehaviour<ContactLog>();
    w.Frames(10);
    EXPECT_TRUE(log->hits.empty());
    probe->SetLayer(w.world->LayerIndex("Probe"));
    w.Frames(10);
    EXPECT_EQ(log->hits.size(), 1u);
}

// Box2D looks for the pairs a layer change makes before a step only when
// something was moved since the last one. A moved sensor the engine sweeps
// counts as much as a moved body Box2D holds.
TEST(LayerFilter, ALayerChangeMeetsAsSoonWhicheverKindOfBodyTheGameMoved) {
    for (bool sweptMover : {true, false}) {
        SCOPED_TRACE(sweptMover ? "a swept sensor moved" : "a solid body moved");
        PhysicsTestWorld w;
        Entity* zone = w.Make("Zone", {0, 0}, "Ghost", [](Entity& e) {
            AddBody(e, RigidbodyType::Static);
            AddBox(e, {1, 1}, true);
        });
        Entity* ball = w.Make("Ball", {0, 0}, "Ball", [](Entity& e) {
            AddBody(e, RigidbodyType::Dynamic, 0);
            AddCircle(e, 0.25f);
            e.Add<ContactLog>();
        });
        Entity* mover = w.Make("Mover", {5, 5}, "Probe",
                               [&](Entity& e) { AddCircle(e, 0.1f, sweptMover); });
        w.Steps(2);
        auto* log = ball->GetBehaviour<ContactLog>();
        ASSERT_TRUE(log->hits.empty());
        zone->SetLayer(w.world->LayerIndex("Ground"));
        PhysicsTestWorld::MoveBy(*mover, {0.5f, 0});
        w.Steps();
        EXPECT_EQ(log->hits.size(), 1u);
    }
}

// --- Hooks that deactivate entities while contacts are being delivered.

struct DeliveryTest : ::testing::Test {
    PhysicsTestWorld w;
    // Three overlapping sensors: the killer (Probe) meets both victims (Enemy),
    // and the victims meet each other, so the delivery holds three pairs.
    Entity* killer = nullptr;
    Entity* v1 = nullptr;
    Entity* v2 = nullptr;
    void SetUp() override {
        killer = w.Make("Killer", {0, 0}, "Probe", [](Entity& e) {
            AddCircle(e, 0.5f, true);
            e.Add<ContactLog>();
        });
        auto victim = [&](const char* name, float x) {
            return w.Make(name, {x, 0}, "Enemy", [](Entity& e) {
                AddCircle(e, 0.5f, true);
                e.Add<ContactLog>();
                e.Add<ContactLog>();  // a second behaviour, to see the walk stop
            });
        };
        v1 = victim("V1", 0.3f);
        v2 = victim("V2", -0.3f);
    }
    static std::vector<ContactLog*> Logs(Entity* e) {
        std::vector<ContactLog*> out;
        for (Behaviour* b : e->Behaviours()) out.push_back(static_cast<ContactLog*>(b));
        return out;
    }
};

TEST_F(DeliveryTest, DeactivatedEntityGetsNoFurtherHookInThatDelivery) {
    killer->GetBehaviour<ContactLog>()->react = [](ContactLog&, Collider2D& other) {
        other.GetEntity().SetActive(false);
    };
    w.Steps();
    EXPECT_EQ(killer->GetBehaviour<ContactLog>()->hits.size(), 2u);
    EXPECT_FALSE(v1->ActiveInHierarchy());
    EXPECT_FALSE(v2->ActiveInHierarchy());
    for (Entity* v : {v1, v2}) {
        auto logs = Logs(v);
        // Whatever came before the deactivation reached both behaviours alike.
        EXPECT_EQ(logs[0]->hits.size(), logs[1]->hits.size()) << v->Name();
        for (ContactLog* log : logs)
            for (const auto& h : log->hits) EXPECT_TRUE(h.activeAtCall) << v->Name();
    }
    // Inactive entities' bodies are out of the world: nothing more arrives.
    w.Steps(5);
    EXPECT_EQ(killer->GetBehaviour<ContactLog>()->hits.size(), 2u);
}

TEST_F(DeliveryTest, HookThatDeactivatesItsOwnEntityStopsItsOtherBehaviours) {
    for (Entity* v : {v1, v2})
        Logs(v)[0]->react = [](ContactLog& self, Collider2D&) {
            self.GetEntity().SetActive(false);
        };
    w.Steps();
    for (Entity* v : {v1, v2}) {
        auto logs = Logs(v);
        EXPECT_EQ(logs[0]->hits.size(), 1u) << v->Name();
        EXPECT_TRUE(logs[1]->hits.empty()) << v->Name();
        EXPECT_FALSE(v->ActiveInHierarchy());
    }
    // The other side of a pair still hears of it, with the now inactive collider.
    EXPECT_GE(killer->GetBehaviour<ContactLog>()->hits.size(), 1u);
}

TEST_F(DeliveryTest, EntityReusedInsideTheDeliveryGetsNoneOfItsOldContacts) {
    // As a pool does with a spent bullet: off, and at once on again elsewhere.
    ContactLog* log = killer->GetBehaviour<ContactLog>();
    log->react = [](ContactLog& self, Collider2D&) {
        if (self.hits.size() > 1) return;
        Entity& e = self.GetEntity();
        e.SetActive(false);
        e.GetTransform().SetPosition({50, 50, 0});
        e.SetActive(true);
    };
    w.Steps();
    // It overlapped both victims, but the second contact belonged to its old life.
    ASSERT_EQ(log->hits.size(), 1u);
    EXPECT_EQ(log->hits[0].activation, 1);
    EXPECT_EQ(log->activations, 2);
    EXPECT_TRUE(killer->ActiveInHierarchy());
    w.Steps(5);
    EXPECT_EQ(log->hits.size(), 1u);  // far away now
}

// --- Sensors moved by their transforms are overlapped by the engine, not by Box2D.

TEST(SweptSensor, LeavesBox2DsBroadPhaseAndMeetsAgainWhenItsShapeChangesKind) {
    PhysicsTestWorld w;
    Entity* zone = w.Make("Zone", {0, 0}, "Zone", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {1, 1}, true);
        e.Add<ContactLog>();
    });
    Entity* probe = w.Make("Probe", {0, 0}, "Probe", [](Entity& e) {
        AddCircle(e, 0.1f, true);
        e.Add<ContactLog>();
    });
    auto* log = probe->GetBehaviour<ContactLog>();
    w.Steps(3);
    EXPECT_EQ(log->hits.size(), 1u);
    EXPECT_EQ(w.physics->Raw().GetProxyCount(), 1);  // the zone's only
    // Solid, it is Box2D's again; each change of shape starts its contacts over,
    // as a new fixture does in Box2D.
    auto* shape = probe->GetComponent<Collider2D>();
    shape->SetSensor(false);
    w.Steps(3);
    EXPECT_EQ(w.physics->Raw().GetProxyCount(), 2);
    EXPECT_EQ(log->hits.size(), 2u);
    shape->SetSensor(true);
    w.Steps(3);
    EXPECT_EQ(w.physics->Raw().GetProxyCount(), 1);
    ASSERT_EQ(log->hits.size(), 3u);
    for (const auto& h : log->hits) EXPECT_EQ(&h.other->GetEntity(), zone);
    EXPECT_EQ(zone->GetBehaviour<ContactLog>()->hits.size(), 3u);
    // Switched off and on again where it is: a new life, a new contact; moved
    // away and back while it stays on, another.
    probe->SetActive(false);
    probe->SetActive(true);
    w.Steps(3);
    EXPECT_EQ(log->hits.size(), 4u);
    probe->GetTransform().SetPosition({5, 0, 0});
    w.Steps(3);
    probe->GetTransform().SetPosition({0, 0, 0});
    w.Steps(3);
    EXPECT_EQ(log->hits.size(), 5u);
}

// --- A deactivated entity's body leaves the world and comes back with it.

TEST(DeactivatedBody, StopsCollidingAndComesBackOnReactivation) {
    PhysicsTestWorld w;
    Entity* zone = w.Make("Zone", {0, 0}, "Zone", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {1, 1}, true);
        e.Add<ContactLog>();
    });
    Entity* probe = w.Make("Probe", {-2, 0}, "Probe", [](Entity& e) {
        AddCircle(e, 0.1f, true);
        e.Add<ContactLog>();
    });
    auto* log = probe->GetBehaviour<ContactLog>();
    auto pass = [&] {  // into the zone and out again
        for (int i = 0; i < 40; ++i) {
            PhysicsTestWorld::MoveBy(*probe, {0.1f, 0});
            w.Frames();
        }
        for (int i = 0; i < 40; ++i) {
            PhysicsTestWorld::MoveBy(*probe, {-0.1f, 0});
            w.Frames();
        }
    };
    pass();
    EXPECT_EQ(log->hits.size(), 2u);
    EXPECT_EQ(w.physics->EnabledBodyCount(), 2);

    zone->SetActive(false);
    EXPECT_EQ(w.physics->EnabledBodyCount(), 1);
    EXPECT_EQ(w.physics->BodyCount(), 2);  // kept for when it comes back
    pass();
    EXPECT_EQ(log->hits.size(), 2u);
    EXPECT_EQ(zone->GetBehaviour<ContactLog>()->hits.size(), 2u);

    // Back while the probe sits inside it: that is a new contact.
    probe->GetTransform().SetPosition({0, 0, 0});
    w.Frames(3);
    zone->SetActive(true);
    w.Frames(3);
    EXPECT_EQ(log->hits.size(), 3u);
    EXPECT_EQ(w.physics->EnabledBodyCount(), 2);
}

TEST(DeactivatedBody, GroundSwitchedOffLetsTheBallFallThrough) {
    PhysicsTestWorld w;
    Entity* ground = w.Make("Ground", {0, 0}, "Ground", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {20, 1});
    });
    Entity* ball = w.Make("Ball", {0, 2}, "Ball", [](Entity& e) {
        AddBody(e, RigidbodyType::Dynamic);
        AddCircle(e, 0.25f);
    });
    w.Frames(120);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);
    ground->SetActive(false);
    w.Frames(60);
    EXPECT_LT(ball->GetTransform().Position().y, -2.0f);
    ball->GetTransform().SetPosition({0, 2, 0});
    ball->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    ground->SetActive(true);
    w.Frames(120);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);
}

}  // namespace
}  // namespace hw
