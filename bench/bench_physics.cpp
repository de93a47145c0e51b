// Cost of one physics step in a busy battle: bullets and enemies moved by the
// game writing their transforms, through the engine's components, against Box2D
// alone stepping the same bodies moved either by SetTransform or by velocity.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/Random.h"
#include "engine/data/AssetStore.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

#include "tests/support/AllocCounter.h"

namespace {

using hw::Vec2;

constexpr float kDt = hw::World::kFixedStep;
constexpr float kFieldW = 20, kFieldH = 12;  // about one screen of battle
constexpr float kBulletSpeed = 12, kEnemySpeed = 1;
constexpr float kBulletRadius = 0.05f;
constexpr Vec2 kEnemySize{0.6f, 0.8f};
constexpr int kWarmSteps = 100;

struct Mover {
    Vec2 p;
    Vec2 v;
};

// The same bullets and enemies for every variant: positions and headings from one seed.
std::vector<Mover> Spawn(int count, float speed, uint64_t seed, bool anyHeading) {
    hw::Random rng(seed);
    std::vector<Mover> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vec2 p{rng.Range(0.0f, kFieldW), rng.Range(0.0f, kFieldH)};
        float deg = anyHeading ? rng.Range(0.0f, 360.0f) : rng.Range(170.0f, 190.0f);
        out.push_back({p, hw::Rotate({speed, 0}, deg)});
    }
    return out;
}

// Moves a step's worth; leaving the field wraps round, a jump the engine teleports.
void Advance(Mover& m) {
    m.p = m.p + m.v * kDt;
    if (m.p.x < 0) m.p.x += kFieldW;
    if (m.p.x > kFieldW) m.p.x -= kFieldW;
    if (m.p.y < 0) m.p.y += kFieldH;
    if (m.p.y > kFieldH) m.p.y -= kFieldH;
}

class HitCounter : public hw::Behaviour {
  public:
    void OnSensorContact(hw::Collider2D&) override { ++*count; }
    long* count = nullptr;
};

// --- Through the engine: entities with colliders and no Rigidbody2D.

struct EngineBattle {
    hw::AssetStore assets{{HW_SOURCE_ASSETS}};
    hw::World world{assets};
    std::unique_ptr<hw::PhysicsWorld> physics;
    std::vector<Mover> movers;
    std::vector<hw::Entity*> entities;
    long hits = 0;

    EngineBattle(int bullets, int enemies) {
        world.GetLog().SetEcho(false);
        hw::RegisterPhysicsComponents();
        physics = std::make_unique<hw::PhysicsWorld>(world);
        Scenery();
        for (const Mover& m : Spawn(bullets, kBulletSpeed, 11, true))
            Add(m, "HumanBullet",
                [](hw::Entity& e) { e.Add<hw::CircleCollider2D>().SetRadius(kBulletRadius); });
        for (const Mover& m : Spawn(enemies, kEnemySpeed, 12, false))
            Add(m, "Enemy", [this](hw::Entity& e) {
                e.Add<hw::BoxCollider2D>().SetSize(kEnemySize);
                e.Add<HitCounter>().count = &hits;
            });
    }
    ~EngineBattle() {
        world.UnloadScene();
        physics.reset();
    }
    template <class F>
    void Add(const Mover& m, const char* layer, F build) {
        hw::Entity* e = world.NewEntity("m");
        e->SetLayer(world.LayerIndex(layer));
        e->GetTransform().SetPosition({m.p.x, m.p.y, 0});
        build(*e);
        for (const auto& c : e->Components())
            if (auto* col = dynamic_cast<hw::Collider2D*>(c.get())) col->SetSensor(true);
        world.MakeLiveAll({e});
        movers.push_back(m);
        entities.push_back(e);
    }
    void Scenery() {
        auto wall = [&](const char* layer, Vec2 at, Vec2 size) {
            hw::Entity* e = world.NewEntity("scenery");
            e->SetLayer(world.LayerIndex(layer));
            e->GetTransform().SetPosition({at.x, at.y, 0});
            e->Add<hw::Rigidbody2D>().SetBodyType(hw::RigidbodyType::Static);
            e->Add<hw::BoxCollider2D>().SetSize(size);
            world.MakeLiveAll({e});
        };
        wall("Ground", {kFieldW / 2, -0.5f}, {kFieldW, 1});
        wall("Wall", {-0.5f, kFieldH / 2}, {1, kFieldH});
        wall("Wall", {kFieldW + 0.5f, kFieldH / 2}, {1, kFieldH});
    }
    void Step() {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            Advance(movers[i]);
            entities[i]->GetTransform().SetPosition({movers[i].p.x, movers[i].p.y, 0});
        }
        physics->FixedStep(world, kDt);
    }
};

// --- Box2D alone, with the same layer filters.

class CountingListener : public b2ContactListener {
  public:
    void BeginContact(b2Contact*) override { ++count; }
    long count = 0;
};

enum class RawMove { SetTransform, Velocity };

struct RawBattle {
    hw::PhysicsConfig config;
    b2World world{b2Vec2(0, -9.81f)};
    CountingListener listener;
    std::vector<Mover> movers;
    std::vector<b2Body*> bodies;
    RawMove move;

    RawBattle(int bullets, int enemies, RawMove how) : move(how) {
        hw::AssetStore assets({HW_SOURCE_ASSETS});
        hw::World w(assets);
        std::vector<std::string> errors;
        hw::PhysicsWorld::LoadConfig(w, config, errors);
        world.SetContactListener(&listener);
        const int bullet = w.LayerIndex("HumanBullet"), enemy = w.LayerIndex("Enemy");
        auto scenery = [&](int layer, Vec2 at, Vec2 size) {
            b2BodyDef def;
            def.position.Set(at.x, at.y);
            b2Body* b = world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(size.x / 2, size.y / 2);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.filter = Filter(layer);
            b->CreateFixture(&fd);
        };
        scenery(w.LayerIndex("Ground"), {kFieldW / 2, -0.5f}, {kFieldW, 1});
        scenery(w.LayerIndex("Wall"), {-0.5f, kFieldH / 2}, {1, kFieldH});
        scenery(w.LayerIndex("Wall"), {kFieldW + 0.5f, kFieldH / 2}, {1, kFieldH});
        for (const Mover& m : Spawn(bullets, kBulletSpeed, 11, true)) {
            b2CircleShape c;
            c.m_radius = kBulletRadius;
            Add(m, c, bullet);
        }
        for (const Mover& m : Spawn(enemies, kEnemySpeed, 12, false)) {
            b2PolygonShape box;
            box.SetAsBox(kEnemySize.x / 2, kEnemySize.y / 2);
            Add(m, box, enemy);
        }
    }
    b2Filter Filter(int layer) const {
        b2Filter f;
        f.categoryBits = static_cast<uint16_t>(1u << layer);
        f.maskBits = config.masks[static_cast<std::size_t>(layer)];
        return f;
    }
    void Add(const Mover& m, const b2Shape& shape, int layer) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(m.p.x, m.p.y);
        def.gravityScale = 0;
        def.allowSleep = false;
        def.fixedRotation = true;
        b2Body* b = world.CreateBody(&def);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.isSensor = true;
        fd.filter = Filter(layer);
        b->CreateFixture(&fd);
        movers.push_back(m);
        bodies.push_back(b);
    }
    void Step() {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            Mover& m = movers[i];
            const Vec2 from = m.p;
            Advance(m);
            const Vec2 d = m.p - from;
            if (move == RawMove::SetTransform || hw::Length(d) > 1) {
                bodies[i]->SetTransform({m.p.x, m.p.y}, 0);
                bodies[i]->SetLinearVelocity({0, 0});
            } else {
                bodies[i]->SetLinearVelocity({d.x / kDt, d.y / kDt});
            }
        }
        world.Step(kDt, hw::PhysicsWorld::kVelocityIterations,
                   hw::PhysicsWorld::kPositionIterations);
    }
};

template <class Battle>
void Measure(benchmark::State& state, Battle& battle, const long& contacts) {
    for (int i = 0; i < kWarmSteps; ++i) battle.Step();
    const long contactsBefore = contacts;
    const long allocsBefore = hw::test::HeapBlocks();
    long steps = 0;
    for (auto _ : state) {
        battle.Step();
        ++steps;
    }
    const double n = static_cast<double>(steps > 0 ? steps : 1);
    state.counters["contacts/step"] = static_cast<double>(contacts - contactsBefore) / n;
    state.counters["allocs/step"] = static_cast<double>(hw::test::HeapBlocks() - allocsBefore) / n;
    state.counters["bodies"] = static_cast<double>(battle.movers.size());
}

void BM_EngineStep(benchmark::State& state) {
    EngineBattle b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Measure(state, b, b.hits);
}

void BM_Box2DStep_SetTransform(benchmark::State& state) {
    RawBattle b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                RawMove::SetTransform);
    Measure(state, b, b.listener.count);
}

void BM_Box2DStep_Velocity(benchmark::State& state) {
    RawBattle b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                RawMove::Velocity);
    Measure(state, b, b.listener.count);
}

// {bullets, enemies}: 500 sensors moved by transform, then a full battle.
BENCHMARK(BM_EngineStep)->Args({500, 0})->Args({2000, 300})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DStep_SetTransform)
    ->Args({500, 0})
    ->Args({2000, 300})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DStep_Velocity)->Args({500, 0})->Args({2000, 300})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
