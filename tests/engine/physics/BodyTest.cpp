#include <gtest/gtest.h>

#include <cmath>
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

// The entity's body, in the stepped world or among the swept sensors'.
b2Body* RawBody(PhysicsTestWorld& w, const Entity* e) {
    for (b2World* world : {&w.physics->Raw(), &w.physics->RawSwept()})
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
            if (b->GetFixtureList() &&
                &reinterpret_cast<Collider2D*>(b->GetFixtureList()->GetUserData().pointer)
                        ->GetEntity() == e)
                return b;
    return nullptr;
}

Entity* Ground(PhysicsTestWorld& w, Vec2 at = {0, 0}) {
    return w.Make("Ground", at, "Ground", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {20, 1});
    });
}

Entity* Ball(PhysicsTestWorld& w, Vec2 at, Entity* parent = nullptr) {
    return w.Make(
        "Ball", at, "Ball",
        [](Entity& e) {
            AddBody(e, RigidbodyType::Dynamic);
            AddCircle(e, 0.25f);
        },
        parent);
}

TEST(SimulatedBody, FallsAndWritesItsMotionBackThroughItsParent) {
    PhysicsTestWorld w;
    Entity* parent = w.Make("Holder", {10, 0}, "Default", [](Entity&) {});
    parent->GetTransform().SetLocalRotation(90);
    Entity* ball = Ball(w, {0, 5}, parent);  // local (0, 5) turned 90 degrees: world (5, 0)
    const Vec3 start = ball->GetTransform().Position();
    ASSERT_NEAR(start.x, 5, 1e-4);
    ASSERT_NEAR(start.y, 0, 1e-4);

    w.Steps(25);  // 25 steps of free fall, stepped as Box2D does: g dt^2 n (n + 1) / 2
    const Vec3 p = ball->GetTransform().Position();
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, -9.81f * 0.02f * 0.02f * 25 * 26 / 2, 1e-3);
    const b2Vec2 raw = RawBody(w, ball)->GetPosition();
    EXPECT_NEAR(raw.x, p.x, 1e-4);
    EXPECT_NEAR(raw.y, p.y, 1e-4);
    // Written as a local position under the turned parent, which stays put.
    const Vec3 local = ball->GetTransform().LocalPosition();
    EXPECT_NEAR(local.x, p.y, 1e-4);
    EXPECT_NEAR(local.y, 10 - p.x, 1e-4);
    EXPECT_EQ(parent->GetTransform().Position(), (Vec3{10, 0, 0}));
}

TEST(SimulatedBody, FollowsTransformsTheGameWritesAndKeepsItsVelocity) {
    PhysicsTestWorld w;
    Ground(w);
    Entity* ball = Ball(w, {0, 0.76f});
    w.Steps(20);
    ball->GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
    ball->GetTransform().SetPosition({3, 4, 0});
    w.Steps();
    const Vec3 p = ball->GetTransform().Position();
    EXPECT_NEAR(p.x, 3.02f, 1e-3);
    EXPECT_NEAR(p.y, 4, 0.01f);
    EXPECT_NEAR(ball->GetComponent<Rigidbody2D>()->Velocity().x, 1, 1e-3);
    // And it falls from there onto the ground again.
    w.Steps(150);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);
}

TEST(SimulatedBody, SleepingBodyWakesWhenItsTransformIsWritten) {
    PhysicsTestWorld w;
    Ground(w);
    Entity* ball = Ball(w, {0, 0.76f});
    w.Steps(100);  // long enough to fall asleep
    ASSERT_FALSE(RawBody(w, ball)->IsAwake());
    ball->GetTransform().SetPosition({2, 3, 0});
    w.Steps(100);
    EXPECT_NEAR(ball->GetTransform().Position().x, 2, 1e-3);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);
}

TEST(StaticBody, FollowsItsTransformAndCarriesWhatRestsOnIt) {
    PhysicsTestWorld w;
    Entity* ground = Ground(w);
    Entity* ball = Ball(w, {0, 0.76f});
    w.Steps(20);
    ground->GetTransform().SetPosition({0, -2, 0});
    w.Steps(100);
    EXPECT_NEAR(ball->GetTransform().Position().y, -1.25f, 0.02f);
    EXPECT_EQ(ground->GetTransform().Position(), (Vec3{0, -2, 0}));
}

TEST(KinematicBody, MovesByItsVelocityWithoutGravity) {
    PhysicsTestWorld w;
    Entity* lift = w.Make("Lift", {0, 0}, "Ground", [](Entity& e) {
        AddBody(e, RigidbodyType::Kinematic).SetVelocity({2, 0});
        AddBox(e, {1, 0.2f});
    });
    w.Steps(50);
    EXPECT_NEAR(lift->GetTransform().Position().x, 2, 1e-3);
    EXPECT_NEAR(lift->GetTransform().Position().y, 0, 1e-6);
    EXPECT_NEAR(lift->GetComponent<Rigidbody2D>()->Velocity().x, 2, 1e-6);
}

TEST(Rigidbody, ASecondRigidbodySharesTheBodyAndDecidesNothing) {
    PhysicsTestWorld w;
    Entity* e = w.Make("Twice", {0, 0}, "Ball", [](Entity& e) {
        AddBody(e, RigidbodyType::Kinematic);
        AddBody(e, RigidbodyType::Dynamic);
        AddCircle(e, 0.25f);
    });
    EXPECT_TRUE(w.world->GetLog().Contains("more than one Rigidbody2D"));
    EXPECT_EQ(w.physics->BodyCount(), 1);
    w.Steps(10);
    EXPECT_EQ(e->GetTransform().Position(), (Vec3{0, 0, 0}));  // kinematic: no fall
    w.world->Destroy(e);
    w.Frames();
    EXPECT_EQ(w.physics->BodyCount(), 0);
}

TEST(Rigidbody, AddedByCodeToALiveEntityTakesOverItsBody) {
    PhysicsTestWorld w;
    Entity* e = w.Make("Rock", {0, 0}, "Ball", [](Entity& e) { AddCircle(e, 0.25f); });
    w.Steps(10);
    EXPECT_EQ(e->GetTransform().Position(), (Vec3{0, 0, 0}));  // moved by the game: no fall
    e->Add<Rigidbody2D>();
    w.Steps(10);
    EXPECT_LT(e->GetTransform().Position().y, -0.1f);
    EXPECT_FALSE(w.world->GetLog().Contains("more than one Rigidbody2D"));
    EXPECT_EQ(w.physics->BodyCount(), 1);
}

TEST(Rigidbody, ImpulseGivenBeforeTheBodyExistsActsOnTheFirstStep) {
    PhysicsTestWorld w;
    Entity* puck = w.Make("Puck", {0, 0}, "Ball", [](Entity& e) {
        AddBody(e, RigidbodyType::Dynamic, 0).AddImpulse({2, 0});
        AddBox(e, {1, 1}).SetDensity(4);  // mass 4
    });
    EXPECT_NEAR(puck->GetComponent<Rigidbody2D>()->Mass(), 4, 1e-4);
    w.Steps();
    EXPECT_NEAR(puck->GetComponent<Rigidbody2D>()->Velocity().x, 0.5f, 1e-4);
    w.Steps(50);
    EXPECT_NEAR(puck->GetTransform().Position().x, 0.51f, 0.02f);
}

TEST(MovedByTransform, SolidBodyPushedByABallIsSteeredBackToItsTransform) {
    std::string cfg = test::kTestPhysics;
    cfg.replace(cfg.find("[\"Ball\", \"Ground\"]"), 18, "[\"Ball\", \"Enemy\"]");
    PhysicsTestWorld w2(cfg);
    Entity* paddle = w2.Make("Paddle", {0, 0}, "Enemy", [](Entity& e) { AddBox(e, {4, 0.5f}); });
    Entity* ball = Ball(w2, {0, 3});
    w2.Steps(200);
    // The ball rests on the paddle, which stays where the game put it.
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.03f);
    const b2Vec2 raw = RawBody(w2, paddle)->GetPosition();
    EXPECT_NEAR(raw.x, 0, 0.01f);
    EXPECT_NEAR(raw.y, 0, 0.01f);
    EXPECT_EQ(paddle->GetTransform().Position(), (Vec3{0, 0, 0}));
}

TEST(MovedByTransform, ALongJumpIsATeleportNotASweep) {
    PhysicsTestWorld w;
    Entity* middle = w.Make("Middle", {5, 0}, "Zone", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {1, 1}, true);
        e.Add<ContactLog>();
    });
    Entity* end = w.Make("End", {10, 0}, "Zone", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {1, 1}, true);
        e.Add<ContactLog>();
    });
    Entity* probe = w.Make("Probe", {0, 0}, "Probe", [](Entity& e) { AddCircle(e, 0.1f, true); });
    w.Steps(2);
    probe->GetTransform().SetPosition({10, 0, 0});
    w.Steps(2);
    EXPECT_TRUE(middle->GetBehaviour<ContactLog>()->hits.empty());
    EXPECT_EQ(end->GetBehaviour<ContactLog>()->hits.size(), 1u);
    // A swept sensor's whereabouts are the engine's own, not its parked body's.
    Vec2 at;
    ASSERT_TRUE(w.physics->BodyPose(*probe, &at, nullptr));
    EXPECT_NEAR(at.x, 10, 1e-4);
}

TEST(Bodies, OneBodyPerEntityReleasedWhenTheEntityGoes) {
    PhysicsTestWorld w;
    Entity* two = w.Make("Two", {0, 0}, "Enemy", [](Entity& e) {
        AddBox(e, {1, 1}, true);
        AddCircle(e, 0.5f, true).SetOffset({0, 1});
    });
    Ground(w);
    EXPECT_EQ(w.physics->BodyCount(), 2);
    int fixtures = 0;
    for (b2Fixture* f = RawBody(w, two)->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 2);
    w.world->Destroy(two);
    w.Frames();
    EXPECT_EQ(w.physics->BodyCount(), 1);
    w.world->UnloadScene();
    EXPECT_EQ(w.physics->BodyCount(), 0);
}

TEST(Bodies, ComponentsOutlivingThePhysicsWorldAreHarmless) {
    auto w = std::make_unique<PhysicsTestWorld>();
    Entity* e = w->Make("E", {0, 0}, "Enemy", [](Entity& e) { AddBox(e, {1, 1}, true); });
    w->physics.reset();
    EXPECT_EQ(w->world->Get<PhysicsWorld>(), nullptr);
    e->SetActive(false);
    e->SetActive(true);
    w->world->Frame(1.0f / 60);
}


// --- Sensors moved by their transforms keep bodies out of the world Box2D steps.

// Colliders of the entity in the order of its body's fixtures.
std::vector<const Collider2D*> FixtureOrder(b2Body* b) {
    std::vector<const Collider2D*> order;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        order.push_back(reinterpret_cast<const Collider2D*>(f->GetUserData().pointer));
    return order;
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The shared Box2D times every island for a profile the engine never reads; the
// engine's own timer takes the place of the library's, so a busy step reads no
// clock. Were the library to bind its own timer (linked another way, or the
// definitions moved where the linker leaves them out), the profile of these
// hundreds of islands would read their time again.
TEST(Steps, ABusyStepTakesNoTimeForBox2DsProfile) {
    PhysicsTestWorld w;
    Ground(w, {0, -1});
    for (int i = 0; i < 400; ++i) Ball(w, {static_cast<float>(i % 40) - 20, 1 + static_cast<float>(i / 40)});
    w.Steps(3);
    const b2Profile& p = w.physics->Raw().GetProfile();
    EXPECT_EQ(p.step, 0.0f);
    EXPECT_EQ(p.solve, 0.0f);
    EXPECT_EQ(p.solveVelocity, 0.0f);
    EXPECT_EQ(p.broadphase, 0.0f);
    // The step still simulated: every ball has fallen.
    int fell = 0;
    for (b2Body* b = w.physics->Raw().GetBodyList(); b; b = b->GetNext())
        fell += b->GetType() == b2_dynamicBody && b->GetLinearVelocity().y < 0;
    EXPECT_EQ(fell, 400);
}
#endif

TEST(SweptBody, StaysOutOfTheSteppedWorldAndReadsWhereTheGameMovedIt) {
    PhysicsTestWorld w;
    Entity* ground = Ground(w);
    Entity* ball = Ball(w, {0, 3});
    std::vector<Entity*> probes;
    for (int i = 0; i < 40; ++i)
        probes.push_back(w.Make("Probe", {i * 0.5f, 5}, "Probe",
                                [](Entity& e) { AddCircle(e, 0.1f, true); }));
    for (int step = 0; step < 100; ++step) {
        for (std::size_t i = 0; i < probes.size(); ++i) {
            PhysicsTestWorld::MoveBy(*probes[i], {0.1f, -0.05f});
            Transform& t = probes[i]->GetTransform();
            t.SetRotation(t.Rotation() + 3 + static_cast<float>(i));
        }
        w.Steps();
    }
    for (Entity* p : probes) {
        b2Body* raw = RawBody(w, p);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->GetWorld(), &w.physics->RawSwept());
        EXPECT_FALSE(raw->IsEnabled());
        const Transform& t = p->GetTransform();
        Vec2 at;
        float angle = 0;
        ASSERT_TRUE(w.physics->BodyPose(*p, &at, &angle));
        EXPECT_NEAR(at.x, t.Position().x, 1e-5);
        EXPECT_NEAR(at.y, t.Position().y, 1e-5);
        EXPECT_NEAR(std::cos(angle), std::cos(t.Rotation() * kDegToRad), 1e-5);
        EXPECT_NEAR(std::sin(angle), std::sin(t.Rotation() * kDegToRad), 1e-5);
        EXPECT_EQ(raw->GetLinearVelocity().x, 0);
        EXPECT_EQ(raw->GetLinearVelocity().y, 0);
    }
    // Box2D steps the ground and the ball only, and the ball still lands.
    std::vector<b2Body*> stepped;
    for (b2Body* b = w.physics->Raw().GetBodyList(); b; b = b->GetNext())
        if (b->GetFixtureList()) stepped.push_back(b);
    EXPECT_EQ(stepped.size(), 2u);
    EXPECT_EQ(RawBody(w, ground)->GetWorld(), &w.physics->Raw());
    EXPECT_EQ(RawBody(w, ball)->GetWorld(), &w.physics->Raw());
    EXPECT_EQ(w.physics->BodyCount(), 42);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);
}

TEST(BodyKinds, ASweptSensorGivenARigidbodyIsSteppedWithItsShapesInTheirOrder) {
    PhysicsTestWorld w;
    Entity* rock = w.Make("Rock", {0, 2}, "Probe", [](Entity& e) {
        AddBox(e, {1, 1}, true).SetDensity(4);
        AddCircle(e, 0.5f, true).SetOffset({0, 1});
        e.GetComponent<CircleCollider2D>()->SetDensity(2);
    });
    w.Steps(3);
    ASSERT_EQ(RawBody(w, rock)->GetWorld(), &w.physics->RawSwept());
    const std::vector<const Collider2D*> order = FixtureOrder(RawBody(w, rock));
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(rock->GetTransform().Position(), (Vec3{0, 2, 0}));  // moved by the game: no fall

    auto& body = rock->Add<Rigidbody2D>();
    b2Body* raw = RawBody(w, rock);
    ASSERT_EQ(raw->GetWorld(), &w.physics->Raw());
    EXPECT_EQ(FixtureOrder(raw), order);
    for (b2Fixture* f = raw->GetFixtureList(); f; f = f->GetNext()) EXPECT_TRUE(f->IsSensor());
    EXPECT_NEAR(body.Mass(), 4 + 2 * 3.14159265f * 0.25f, 1e-4);

    w.Steps(25);  // free fall from rest: g dt^2 n (n + 1) / 2
    EXPECT_NEAR(rock->GetTransform().Position().y, 2 - 9.81f * 0.02f * 0.02f * 25 * 26 / 2, 1e-3);
    EXPECT_NEAR(body.Velocity().y, -9.81f * 0.02f * 25, 1e-3);
    EXPECT_NEAR(RawBody(w, rock)->GetLinearVelocity().y, body.Velocity().y, 1e-6);
    EXPECT_EQ(w.physics->BodyCount(), 1);
}

TEST(BodyKinds, AShapeTurningSolidOrSensorMovesItsBodyAndItKeepsMeeting) {
    std::string cfg = test::kTestPhysics;
    cfg.replace(cfg.find("[\"Ball\", \"Ground\"]"), 18, "[\"Ball\", \"Enemy\"]");
    PhysicsTestWorld w(cfg);
    Entity* paddle = w.Make("Paddle", {0, 0}, "Enemy", [](Entity& e) {
        AddBox(e, {4, 0.5f}, true);
        e.Add<ContactLog>();
    });
    Entity* ball = Ball(w, {0, 3});
    w.Steps(10);
    EXPECT_EQ(RawBody(w, paddle)->GetWorld(), &w.physics->RawSwept());
    // Solid: the falling ball lands on it, and it stays where the game put it.
    paddle->GetComponent<Collider2D>()->SetSensor(false);
    EXPECT_EQ(RawBody(w, paddle)->GetWorld(), &w.physics->Raw());
    w.Steps(200);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_EQ(paddle->GetTransform().Position(), (Vec3{0, 0, 0}));
    auto* log = paddle->GetBehaviour<ContactLog>();
    ASSERT_EQ(log->Count(false), 1);
    // A sensor again: the ball falls through it, and they meet as sensors.
    paddle->GetComponent<Collider2D>()->SetSensor(true);
    w.Steps(2);
    EXPECT_EQ(RawBody(w, paddle)->GetWorld(), &w.physics->RawSwept());
    EXPECT_EQ(log->Count(true), 1);
    w.Steps(100);
    EXPECT_LT(ball->GetTransform().Position().y, -1);
    EXPECT_EQ(w.physics->BodyCount(), 2);
}

TEST(BodyKinds, AnEntityLosingItsRigidbodyAndShapesTogetherLeavesNothingBehind) {
    PhysicsTestWorld w;
    Entity* zone = w.Make("Zone", {0, 0}, "Zone", [](Entity& e) {
        AddBody(e, RigidbodyType::Static);
        AddBox(e, {1, 1}, true);
        e.Add<ContactLog>();
    });
    // Either order of parts: a body left without its Rigidbody2D for a moment
    // is one the engine would sweep, and is gone before the next step.
    for (bool bodyFirst : {true, false}) {
        Entity* rock = w.Make("Rock", {0, 0}, "Probe", [&](Entity& e) {
            if (bodyFirst) AddBody(e, RigidbodyType::Dynamic, 0);
            AddCircle(e, 0.1f, true);
            if (!bodyFirst) AddBody(e, RigidbodyType::Dynamic, 0);
        });
        w.Steps(2);
        ASSERT_EQ(RawBody(w, rock)->GetWorld(), &w.physics->Raw());
        w.world->Destroy(rock);
        Entity* probe = w.Make("Probe", {0, 0}, "Probe", [](Entity& e) {
            AddCircle(e, 0.1f, true);
            e.Add<ContactLog>();
        });
        w.Steps(2);
        EXPECT_EQ(probe->GetBehaviour<ContactLog>()->hits.size(), 1u);
        EXPECT_EQ(w.physics->BodyCount(), 2);
        w.world->Destroy(probe);
        w.Frames();
    }
    EXPECT_EQ(zone->GetBehaviour<ContactLog>()->hits.size(), 4u);
}

}  // namespace
}  // namespace hw
