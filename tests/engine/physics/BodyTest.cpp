#include <gtest/gtest.h>

#include <cmath>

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
    const b2Vec2 raw = RawBody(w, probe)->GetPosition();
    EXPECT_NEAR(raw.x, 10, 1e-4);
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

}  // namespace
}  // namespace hw
