// What a battle frame costs. The stress battle: 300 enemies walking in, 2,000
// player bullets in flight at all times and 300 coins raining down, through the
// real engine and the game's own Bullet, EnemyBody and coin behaviours, with
// rendering off and on (offscreen), and Box2D alone stepping the same bodies.
// Then the heaviest level of the game's own table, played by the autoplayer.
// Each reports the median and 95th percentile frame times (linear interpolation
// on n - 1, as the peer programs in ../shared/peers compute them) and the heap
// blocks taken per frame; the stress battles also report what they simulated
// (kills, hits, bullets fired, coin drops) and fail unless every kill took
// exactly five hits, so that a run that simulates less cannot pass as faster.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Fields.h"
#include "engine/data/Template.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"
#include "game/battle/GameController.h"
#include "game/core/Common.h"
#include "game/enemies/EnemyBody.h"
#include "game/autoplay/AutoPlayer.h"

#include "tests/support/AllocCounter.h"
#include "run/GameWorld.h"

namespace {

namespace fs = std::filesystem;
using hw::Vec2;
using hw::Vec3;

constexpr float kFrame = hw::World::kFixedFrame;
constexpr int kFrames = 3000;
constexpr int kWarmFrames = 300;  // not counted in the allocation figure
constexpr uint64_t kSeed = 20240611;
constexpr int kEnemies = 300, kBullets = 2000, kCoins = 300;
constexpr float kBulletSpeed = 12, kWalkSpeed = 1;
constexpr int kHitPoints = 100, kDamage = 20;
constexpr float kCoinEvery = 5;

// An enemy of the stress battle walks left to its stopping point; its body is
// the game's own.
class StressWalker : public hw::Behaviour {
  public:
    void OnFrame() override {
        hw::Transform& t = GetEntity().GetTransform();
        Vec3 p = t.Position();
        if (p.x <= stopAt) return;
        p.x = std::max(stopAt, p.x - kWalkSpeed * DeltaTime());
        t.SetPosition(p);
    }
    float stopAt = 0;
};

// Holds the template of one lane of the scaled stress battle, for the bench to
// clone as many times as the battle has lanes.
class StressLanes : public hw::Behaviour {
  public:
    void Describe(hw::Fields& f) override { f("lane", lane); }
    hw::Template lane;
};

// What a stress battle simulated, the same way for the engine and Box2D alone.
struct Tally {
    long kills = 0;
    long hits = 0;
    long fired = 0;
    long coinDrops = 0;       // one per coin per drop
    long killsNotFive = 0;    // kills that took other than five hits: must stay 0
};

struct Stats {
    std::vector<double> frameMs;
    long allocs = 0;  // after the warm frames
    int counted = 0;
    int allocFrames = 0;  // of those, the frames that took any heap block
    Tally tally;
};

// Linear interpolation between the closest ranks on (n - 1).
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(at);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

void Report(benchmark::State& state, const Stats& s) {
    state.counters["median_ms"] = Percentile(s.frameMs, 0.5);
    state.counters["p95_ms"] = Percentile(s.frameMs, 0.95);
    state.counters["allocs_per_frame"] =
        s.counted ? static_cast<double>(s.allocs) / s.counted : 0.0;
    state.counters["allocs"] = static_cast<double>(s.allocs);
    state.counters["alloc_frames"] = s.allocFrames;
}

void ReportTally(benchmark::State& state, const Tally& t) {
    state.counters["kills"] = static_cast<double>(t.kills);
    state.counters["hits"] = static_cast<double>(t.hits);
    state.counters["bullets_fired"] = static_cast<double>(t.fired);
    state.counters["coin_drops"] = static_cast<double>(t.coinDrops);
    state.counters["kills_not_5_hits"] = static_cast<double>(t.killsNotFive);
    if (t.kills == 0) state.SkipWithError("no enemy was killed");
    if (t.killsNotFive != 0) state.SkipWithError("a kill took other than five hits");
}

// A world with the engine and the game registered, assets from the game's
// folders plus a scratch folder for the bench's own scene.
struct Setup {
    // save_file: the player's own kind of save, a file, instead of one in memory.
    explicit Setup(bool render, bool saveFile = false) {
        scratch = fs::temp_directory_path() / ("hw-bench-" + std::to_string(::getpid()));
        fs::create_directories(scratch / "scenes");
        assets = std::make_unique<hw::AssetStore>(
            std::vector<hw::AssetRoot>{scratch, HW_SOURCE_ASSETS, HW_GENERATED_ASSETS});
        std::vector<std::string> errors;
        world = run::MakeGameWorld(*assets, {.seed = kSeed, .log = run::WorldSettings::Log::Keep},
                                   errors);
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        static bool registered = false;
        if (!registered) {
            hw::Registry::Global().AddBehaviour<StressWalker>("StressWalker");
            hw::Registry::Global().AddBehaviour<StressLanes>("StressLanes");
            registered = true;
        }
        if (saveFile) {
            std::string why;
            file = hw::SqlitePreferenceStore::Open(scratch / "save.sqlite3", &why);
            if (file) store = file.get();
            else std::fprintf(stderr, "save file: %s\n", why.c_str());
        }
        world->SetPrefs(store);
        hw::EngineOptions o;
        o.offscreen = render;
        std::string error;
        engine = hw::InstallEngine(*world, o, &error);
        if (!engine) std::fprintf(stderr, "engine: %s\n", error.c_str());
    }
    ~Setup() {
        world.reset();
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    void Write(const std::string& rel, const std::string& json) {
        fs::create_directories((scratch / rel).parent_path());
        std::ofstream(scratch / rel) << json;
    }
    bool Load(const std::string& name, const std::string* json = nullptr) {
        if (json) std::ofstream(scratch / "scenes" / (name + ".json")) << *json;
        std::vector<std::string> errors;
        const bool ok = world->LoadSceneNow(name, &errors);
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return ok;
    }
    fs::path scratch;
    hw::MemoryPreferenceStore memory;
    std::unique_ptr<hw::SqlitePreferenceStore> file;
    hw::PreferenceStore* store = &memory;
    std::unique_ptr<hw::AssetStore> assets;
    std::unique_ptr<hw::World> world;
    bool engine = false;
};

// --------------------------------------------------------------- the stress battle

// One lane of the stress battle: its ground, its enemies, bullets and coins.
std::string StressLane() {
    std::string s = R"(
  { "name": "Ground", "tag": "Ground", "layer": "Ground", "position": [0, -3.25],
    "components": [ { "type": "BoxCollider2D", "size": [14, 0.5] }, { "type": "Rigidbody2D", "bodyType": "static" } ] },
  { "name": "Enemies", "children": [
)";
    for (int i = 0; i < kEnemies; ++i)
        s += std::string(i ? ",\n" : "") + R"(    { "name": "E", "active": false, "components": [
        { "type": "SpriteRenderer", "sprite": "sprites/enemy_rifleman.svg", "size": [0.6, 0.8], "order": 10 } ],
      "behaviours": { "StressWalker": {} },
      "children": [
        { "name": "Body", "tag": "Enemy", "layer": "Enemy",
          "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [0.6, 0.8] } ],
          "behaviours": { "EnemyBody": { "hpBar": "../Bar/Fill", "HP": 100 } } },
        { "name": "Bar", "position": [0, 0.52], "components": [ { "type": "SpriteRenderer", "sprite": "sprites/hpbar_frame.svg", "order": 40 } ],
          "children": [ { "name": "Fill", "position": [-0.29, 0],
            "components": [ { "type": "SpriteRenderer", "sprite": "sprites/hpbar_fill.svg", "pivot": [0, 0.5], "order": 41, "cropX": true } ] } ] } ] })";
    s += R"( ] },
  { "name": "Bullets", "children": [
)";
    for (int i = 0; i < kBullets; ++i)
        s += std::string(i ? ",\n" : "") +
             R"(    { "template": "templates/bullet_human.json", "name": "B", "active": false })";
    s += R"( ] },
  { "name": "Coins", "children": [
)";
    for (int i = 0; i < kCoins; ++i)
        s += std::string(i ? ",\n" : "") +
             R"(    { "template": "templates/coin.json", "name": "C", "active": false })";
    s += " ] }";
    return s;
}

std::string StressScene() {
    return R"({ "entities": [
  { "name": "Main Camera", "components": [ { "type": "Camera", "size": 3.5, "main": true } ] },)" +
           StressLane() + "\n] }\n";
}

// Keeps the battle going between frames: dead enemies walk in again, used or
// stray bullets are fired again, coins are dropped again every 5 s.
// A lane's battle stays in its own field: its things are placed and judged
// relative to the lane's origin.
struct StressDriver {
    hw::Random rng{kSeed};
    std::vector<hw::Entity*> enemies, bullets, coins;
    std::vector<Vec2> enemyAt, bulletAt, coinAt;  // the origin of each one's lane
    std::vector<StressWalker*> walkers;
    std::vector<game::EnemyBody*> bodies;
    std::vector<int> hpSeen;  // each enemy's hit points at the last tick
    std::vector<char> alive;  // entered and not yet killed
    Tally tally;
    int frame = 0;

    explicit StressDriver(hw::World& w) { AddLane(*w.Find("Enemies"), *w.Find("Bullets"), *w.Find("Coins"), {}); }
    StressDriver(const std::vector<hw::Entity*>& lanes, const std::vector<Vec2>& origins) {
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            hw::Entity* enemies = nullptr;
            hw::Entity* bullets = nullptr;
            hw::Entity* coins = nullptr;
            for (hw::Entity* c : lanes[i]->Children()) {
                if (c->Name() == "Enemies") enemies = c;
                if (c->Name() == "Bullets") bullets = c;
                if (c->Name() == "Coins") coins = c;
            }
            if (enemies && bullets && coins) AddLane(*enemies, *bullets, *coins, origins[i]);
        }
    }
    void AddLane(hw::Entity& e, hw::Entity& b, hw::Entity& c, Vec2 origin) {
        for (hw::Entity* x : e.Children()) {
            enemies.push_back(x);
            enemyAt.push_back(origin);
            walkers.push_back(x->GetBehaviour<StressWalker>());
            bodies.push_back(x->Children().front()->GetBehaviour<game::EnemyBody>());
            hpSeen.push_back(kHitPoints);
            alive.push_back(0);
        }
        for (hw::Entity* x : b.Children()) {
            bullets.push_back(x);
            bulletAt.push_back(origin);
        }
        for (hw::Entity* x : c.Children()) {
            coins.push_back(x);
            coinAt.push_back(origin);
        }
    }
    void Enemy(std::size_t i) {
        const Vec2 o = enemyAt[i];
        const float x = rng.Range(5.5f, 9.0f);
        enemies[i]->GetTransform().SetPosition({o.x + x, o.y + rng.Range(-2.5f, 2.5f), 0});
        walkers[i]->stopAt = o.x + rng.Range(1.0f, 4.0f);
        enemies[i]->SetActive(true);
        hpSeen[i] = kHitPoints;
        alive[i] = 1;
    }
    // The hits since the last tick, read off the enemies' hit points; a killed
    // enemy keeps its last hit points until it walks in again.
    void Count(std::size_t i) {
        if (!alive[i]) return;
        const int hp = bodies[i] ? bodies[i]->HitPoints() : kHitPoints;
        tally.hits += (hpSeen[i] - hp) / kDamage;
        hpSeen[i] = hp;
        if (enemies[i]->ActiveSelf()) return;
        alive[i] = 0;
        ++tally.kills;
        if (hp != 0) ++tally.killsNotFive;
    }
    void Fire(hw::Entity* b, Vec2 o) {
        ++tally.fired;
        b->GetTransform().SetPosition({o.x - 4.5f, o.y + rng.Range(-2.5f, 2.5f), 0});
        b->GetTransform().SetRotation(rng.Range(-10.0f, 10.0f));
        b->SetActive(true);
    }
    void Drop(hw::Entity* c, Vec2 o) {
        ++tally.coinDrops;
        c->SetActive(false);
        c->GetTransform().SetPosition({o.x + rng.Range(-4.0f, 4.0f), o.y + 3.2f, 0});
        c->SetActive(true);
    }
    void Tick() {
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            Count(i);
            if (!enemies[i]->ActiveSelf()) Enemy(i);
        }
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            hw::Entity* b = bullets[i];
            const Vec2 o = bulletAt[i];
            if (b->ActiveSelf()) {
                const Vec3 p = b->GetTransform().Position();
                const float x = p.x - o.x, y = p.y - o.y;
                if (x > -5.5f && x < 5.5f && y > -3.5f && y < 3.5f) continue;
                b->SetActive(false);
            }
            Fire(b, o);
        }
        if (frame % static_cast<int>(kCoinEvery / kFrame + 0.5f) == 0)
            for (std::size_t i = 0; i < coins.size(); ++i) Drop(coins[i], coinAt[i]);
        ++frame;
    }
};

// The stress battle's frames, timed, and what they simulated.
Stats Play(hw::World& w, StressDriver& driver) {
    Stats st;
    st.frameMs.reserve(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        const long a0 = hw::test::HeapBlocks();
        const auto t0 = std::chrono::steady_clock::now();
        driver.Tick();
        w.Frame(kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        st.frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (f >= kWarmFrames) {
            st.allocs += hw::test::HeapBlocks() - a0;
            st.allocFrames += hw::test::HeapBlocks() != a0;
            ++st.counted;
        }
    }
    for (std::size_t i = 0; i < driver.enemies.size(); ++i) driver.Count(i);
    st.tally = driver.tally;
    return st;
}

Stats RunStress(bool render) {
    Setup s(render);
    const std::string scene = StressScene();
    Stats st;
    if (!s.engine || !s.Load("Stress", &scene)) return st;
    StressDriver driver(*s.world);
    return Play(*s.world, driver);
}

void BM_StressBattle(benchmark::State& state) {
    const bool render = state.range(0) != 0;
    Stats st;
    for (auto _ : state) {
        st = RunStress(render);
        if (st.frameMs.empty()) state.SkipWithError("the stress scene does not load");
    }
    Report(state, st);
    ReportTally(state, st.tally);
}
BENCHMARK(BM_StressBattle)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"render"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// --------------------------------------------------------------- the battle grown

// The stress battle in side x side lanes, each a field of its own with its own
// ground, 18 x 8 units apart: the entities grow with the lanes at the density
// of one lane. One lane is a template, cloned once per lane, so that no scene
// file holds more than one lane's worth (the loader's limits stay for the
// designers' files). The camera sees every lane.
constexpr float kLaneDx = 18, kLaneDy = 8;

struct LaneRow {
    int lanes;
    std::size_t entities;
    double medianMs, p95Ms;
    Tally tally;
};
std::vector<LaneRow>& LaneTable() {
    static std::vector<LaneRow> rows;
    return rows;
}

Stats RunLanes(int side, std::size_t* entities) {
    Setup s(false);
    s.Write("templates/stress_lane.json",
            R"({ "name": "Lane", "children": [)" + StressLane() + "\n] }\n");
    const float cx = (side - 1) * kLaneDx / 2, cy = (side - 1) * kLaneDy / 2;
    const std::string scene = R"({ "entities": [
  { "name": "Main Camera", "position": [)" + std::to_string(cx) + ", " + std::to_string(cy) +
                              R"(], "components": [ { "type": "Camera", "size": )" +
                              std::to_string(5.4f * side) + R"(, "main": true } ] },
  { "name": "Lanes", "behaviours": { "StressLanes": { "lane": "templates/stress_lane.json" } } }
] }
)";
    Stats st;
    if (!s.engine || !s.Load("StressLanes", &scene)) return st;
    hw::Entity* root = s.world->Find("Lanes");
    StressLanes* holder = root ? root->GetBehaviour<StressLanes>() : nullptr;
    if (!holder) return st;
    std::vector<hw::Entity*> lanes;
    std::vector<Vec2> origins;
    for (int i = 0; i < side * side; ++i) {
        const Vec2 o{(i % side) * kLaneDx, (i / side) * kLaneDy};
        if (hw::Entity* lane = s.world->Instantiate(holder->lane, {o.x, o.y, 0}, 0, root)) {
            lanes.push_back(lane);
            origins.push_back(o);
        }
    }
    if (lanes.size() != static_cast<std::size_t>(side * side)) return st;
    *entities = s.world->Entities().size();
    StressDriver driver(lanes, origins);
    return Play(*s.world, driver);
}

void BM_StressBattleGrown(benchmark::State& state) {
    const int lanes = static_cast<int>(state.range(0));
    int side = 1;
    while (side * side < lanes) ++side;
    Stats st;
    std::size_t entities = 0;
    for (auto _ : state) {
        st = RunLanes(side, &entities);
        if (st.frameMs.empty()) state.SkipWithError("the lanes do not load");
    }
    Report(state, st);
    ReportTally(state, st.tally);
    state.counters["entities"] = static_cast<double>(entities);
    if (!st.frameMs.empty())
        LaneTable().push_back({side * side, entities, Percentile(st.frameMs, 0.5),
                               Percentile(st.frameMs, 0.95), st.tally});
}
BENCHMARK(BM_StressBattleGrown)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->ArgNames({"lanes"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Each size against the one-lane battle: what the frame costs, and that the
// battle did as much more as it has more lanes.
void PrintLaneTable() {
    const auto& rows = LaneTable();
    if (rows.empty()) return;
    const LaneRow* one = nullptr;
    for (const LaneRow& r : rows)
        if (r.lanes == 1) one = &r;
    std::printf("\n%6s %9s %10s %9s %8s %8s %8s %8s %9s\n", "lanes", "entities", "median_ms",
                "p95_ms", "x_time", "kills", "x_kills", "hits", "x_hits");
    for (const LaneRow& r : rows) {
        const auto ratio = [&](double a, double b) { return one && b > 0 ? a / b : 0.0; };
        std::printf("%6d %9zu %10.3f %9.3f %8.2f %8ld %8.2f %8ld %9.2f\n", r.lanes, r.entities,
                    r.medianMs, r.p95Ms, ratio(r.medianMs, one ? one->medianMs : 0), r.tally.kills,
                    ratio(static_cast<double>(r.tally.kills), one ? static_cast<double>(one->tally.kills) : 0),
                    r.tally.hits,
                    ratio(static_cast<double>(r.tally.hits), one ? static_cast<double>(one->tally.hits) : 0));
    }
}

// --------------------------------------------------------------- Box2D alone

// The same bodies and the same rules, the bench doing the game's bookkeeping
// itself. Bullets and enemies either jump to where they are each step, as the
// engine keeps them in step with their transforms, or are moved by Box2D from
// a velocity (which stretches their broad-phase boxes along the motion).
struct RawBattle {
    enum Kind : uintptr_t { kEnemy = 1, kBullet, kCoin };
    static constexpr uint16_t kEnemyBit = 1, kBulletBit = 2, kCoinBit = 4, kGroundBit = 8;

    struct Listener : b2ContactListener {
        std::vector<std::pair<b2Body*, b2Body*>>* hits = nullptr;  // bullet, enemy
        void BeginContact(b2Contact* c) override {
            b2Body* a = c->GetFixtureA()->GetBody();
            b2Body* b = c->GetFixtureB()->GetBody();
            const auto ka = a->GetUserData().pointer & 3, kb = b->GetUserData().pointer & 3;
            if (ka == kBullet && kb == kEnemy) hits->push_back({a, b});
            if (kb == kBullet && ka == kEnemy) hits->push_back({b, a});
        }
    };

    hw::Random rng{kSeed};
    b2World world{{0, -9.81f}};
    Listener listener;
    std::vector<std::pair<b2Body*, b2Body*>> hits;
    std::vector<b2Body*> enemies, bullets, coins;
    std::vector<int> hp;
    std::vector<float> stopAt;
    std::vector<char> spent;
    std::vector<Vec2> velocity;  // of the bullets, for the jumping variant
    bool byVelocity;
    float accumulator = 0;
    int frame = 0;
    Tally tally;

    explicit RawBattle(bool moveByVelocity) : byVelocity(moveByVelocity) {
        hits.reserve(4096);
        listener.hits = &hits;
        world.SetContactListener(&listener);
        b2BodyDef gd;
        gd.position = {0, -3.25f};
        b2PolygonShape gs;
        gs.SetAsBox(7, 0.25f);
        b2FixtureDef gf;
        gf.shape = &gs;
        gf.filter.categoryBits = kGroundBit;
        gf.filter.maskBits = kCoinBit;
        world.CreateBody(&gd)->CreateFixture(&gf);
        for (int i = 0; i < kEnemies; ++i) {
            b2BodyDef d;
            d.type = b2_dynamicBody;
            d.gravityScale = 0;
            d.allowSleep = false;
            d.userData.pointer = kEnemy | (static_cast<uintptr_t>(i) << 2);
            b2Body* b = world.CreateBody(&d);
            b2PolygonShape box;
            box.SetAsBox(0.3f, 0.4f);
            b2FixtureDef f;
            f.shape = &box;
            f.isSensor = true;
            f.filter.categoryBits = kEnemyBit;
            f.filter.maskBits = kBulletBit;
            b->CreateFixture(&f);
            enemies.push_back(b);
            hp.push_back(kHitPoints);
            stopAt.push_back(0);
            Enemy(static_cast<std::size_t>(i));
        }
        for (int i = 0; i < kBullets; ++i) {
            b2BodyDef d;
            d.type = b2_dynamicBody;
            d.gravityScale = 0;
            d.allowSleep = false;
            d.bullet = false;
            d.userData.pointer = kBullet | (static_cast<uintptr_t>(i) << 2);
            b2Body* b = world.CreateBody(&d);
            b2CircleShape c;
            c.m_radius = 0.05f;
            b2FixtureDef f;
            f.shape = &c;
            f.isSensor = true;
            f.filter.categoryBits = kBulletBit;
            f.filter.maskBits = kEnemyBit;
            b->CreateFixture(&f);
            bullets.push_back(b);
            spent.push_back(0);
            velocity.push_back({});
            Fire(b);
        }
        for (int i = 0; i < kCoins; ++i) {
            b2BodyDef d;
            d.type = b2_dynamicBody;
            d.fixedRotation = true;
            d.userData.pointer = kCoin | (static_cast<uintptr_t>(i) << 2);
            b2Body* b = world.CreateBody(&d);
            b2CircleShape c;
            c.m_radius = 0.12f;
            b2FixtureDef f;
            f.shape = &c;
            f.density = 1;
            f.restitution = 0.5f;
            f.filter.categoryBits = kCoinBit;
            f.filter.maskBits = kGroundBit;
            b->CreateFixture(&f);
            coins.push_back(b);
        }
    }
    void Enemy(std::size_t i) {
        enemies[i]->SetTransform({rng.Range(5.5f, 9.0f), rng.Range(-2.5f, 2.5f)}, 0);
        enemies[i]->SetLinearVelocity({byVelocity ? -kWalkSpeed : 0, 0});
        stopAt[i] = rng.Range(1.0f, 4.0f);
        hp[i] = kHitPoints;
    }
    void Kill(std::size_t i) {
        ++tally.kills;
        if (hp[i] != 0) ++tally.killsNotFive;
        Enemy(i);
    }
    void Fire(b2Body* b) {
        ++tally.fired;
        const float deg = rng.Range(-10.0f, 10.0f);
        b->SetTransform({-4.5f, rng.Range(-2.5f, 2.5f)}, deg * hw::kDegToRad);
        const Vec2 v = hw::Rotate({kBulletSpeed, 0}, deg);
        const std::size_t i = b->GetUserData().pointer >> 2;
        velocity[i] = v;
        if (byVelocity) b->SetLinearVelocity({v.x, v.y});
        spent[i] = 0;
    }
    void Drop(b2Body* c) {
        ++tally.coinDrops;
        c->SetTransform({rng.Range(-4.0f, 4.0f), 3.2f}, 0);
        c->SetLinearVelocity({0, 0});
        c->SetAwake(true);
    }
    // Where the game's frame code has them now, one step's worth further on.
    void Jump() {
        const float dt = hw::World::kFixedStep;
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            const b2Vec2 p = bullets[i]->GetPosition();
            bullets[i]->SetTransform({p.x + velocity[i].x * dt, p.y + velocity[i].y * dt},
                                     bullets[i]->GetAngle());
        }
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            const b2Vec2 p = enemies[i]->GetPosition();
            if (p.x > stopAt[i])
                enemies[i]->SetTransform({std::max(stopAt[i], p.x - kWalkSpeed * dt), p.y}, 0);
        }
    }
    void Frame() {
        if (frame % static_cast<int>(kCoinEvery / kFrame + 0.5f) == 0)
            for (b2Body* c : coins) Drop(c);
        ++frame;
        accumulator += kFrame;
        while (accumulator >= hw::World::kFixedStep - 1e-6f) {
            accumulator -= hw::World::kFixedStep;
            if (!byVelocity) Jump();
            hits.clear();
            world.Step(hw::World::kFixedStep, hw::PhysicsWorld::kVelocityIterations,
                       hw::PhysicsWorld::kPositionIterations);
            for (auto [bullet, enemy] : hits) {
                const std::size_t bi = bullet->GetUserData().pointer >> 2;
                const std::size_t ei = enemy->GetUserData().pointer >> 2;
                // One hit per bullet; a report about an enemy killed earlier in
                // this batch was about the life that ended, as the engine drops it.
                if (spent[bi] || hp[ei] <= 0) continue;
                spent[bi] = 1;
                ++tally.hits;
                hp[ei] -= kDamage;
            }
            for (std::size_t i = 0; i < enemies.size(); ++i)
                if (hp[i] <= 0) Kill(i);
        }
        if (byVelocity)
            for (std::size_t i = 0; i < enemies.size(); ++i)
                if (enemies[i]->GetPosition().x <= stopAt[i]) enemies[i]->SetLinearVelocity({0, 0});
        for (b2Body* b : bullets) {
            const b2Vec2 p = b->GetPosition();
            if (spent[b->GetUserData().pointer >> 2] || p.x <= -5.5f || p.x >= 5.5f ||
                p.y <= -3.5f || p.y >= 3.5f)
                Fire(b);
        }
    }
};

void BM_StressBattleBox2DAlone(benchmark::State& state) {
    Stats st;
    for (auto _ : state) {
        RawBattle raw(state.range(0) != 0);
        st = {};
        st.frameMs.reserve(kFrames);
        for (int f = 0; f < kFrames; ++f) {
            const long a0 = hw::test::HeapBlocks();
            const auto t0 = std::chrono::steady_clock::now();
            raw.Frame();
            const auto t1 = std::chrono::steady_clock::now();
            st.frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            if (f >= kWarmFrames) {
                st.allocs += hw::test::HeapBlocks() - a0;
                st.allocFrames += hw::test::HeapBlocks() != a0;
                ++st.counted;
            }
        }
        st.tally = raw.tally;
    }
    Report(state, st);
    ReportTally(state, st.tally);
}
BENCHMARK(BM_StressBattleBox2DAlone)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"by_velocity"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// --------------------------------------------------------------- the heaviest level

// The table's level with the most enemies, played from its start by the
// autoplayer with every upgrade bought, until it is won or lost.
int HeaviestLevel(hw::World& w) {
    game::GameController* gc = w.Get<game::GameController>();
    return gc ? gc->LevelCount() : 0;
}

void BM_HeaviestLevel(benchmark::State& state) {
    const bool render = state.range(0) != 0;
    const bool saveFile = state.range(1) != 0;
    Stats st;
    int level = 0;
    bool won = false;
    int enemies = 0;
    int wall = 0;
    float gameTime = 0;
    hw::Renderer::Preparation prepared;
    for (auto _ : state) {
        Setup s(render, saveFile);
        if (!s.engine) {
            state.SkipWithError("no engine");
            break;
        }
        for (const char* k : {"PlayerUpgrade", "HelperUpgrade", "MissileUpgrade", "GrenadeUpgrade"})
            s.store->SetInt(k, 6);
        for (const char* k :
             {"HelperUpgradeUnlock", "MissileUpgradeUnlock", "GrenadeUpgradeUnlock"})
            s.store->SetInt(k, 1);
        // The last level of the table is the long siege; find its number first.
        s.store->SetInt("Level", 1);
        if (!s.Load("GamePlay")) {
            state.SkipWithError("the GamePlay scene does not load");
            break;
        }
        level = HeaviestLevel(*s.world);
        s.store->SetInt("Level", level);
        s.Load("GamePlay");
        game::AutoPlayer::Settings ap;
        ap.shop = false;
        game::AutoPlayer player(*s.world, *s.world->Get<hw::Input>(), ap);
        st = {};
        constexpr int kMostFrames = 60 * 600;
        // Reserved, so that the bench's own bookkeeping is never counted as the frame's.
        st.frameMs.reserve(kMostFrames);
        // Until the player leaves the final board for the menu, or ten minutes.
        for (int f = 0; f < kMostFrames; ++f) {
            player.Update(false);
            const long a0 = hw::test::HeapBlocks();
            const auto t0 = std::chrono::steady_clock::now();
            s.world->Frame(kFrame);
            const auto t1 = std::chrono::steady_clock::now();
            const long a1 = hw::test::HeapBlocks();
            if (s.world->SceneName() != "GamePlay") break;
            if (game::GameController* gc = s.world->Get<game::GameController>()) {
                won = gc->WallHP() > 0 && !gc->IsSpawningEnemies() &&
                      gc->TotalEnemiesDead() >= gc->TotalEnemies();
                enemies = gc->TotalEnemies();
                wall = gc->WallHP();
            }
            gameTime = s.world->Clock().Now();
            st.frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            if (f == 0)
                if (const hw::Renderer* r = s.world->Get<hw::Renderer>()) prepared = r->LastPreparation();
            if (f >= 600) {
                st.allocs += a1 - a0;
                st.allocFrames += a1 != a0;
                ++st.counted;
            }
        }
    }
    Report(state, st);
    state.counters["level"] = level;
    state.counters["won"] = won;
    state.counters["frames"] = static_cast<double>(st.frameMs.size());
    state.counters["game_s"] = gameTime;
    state.counters["enemies"] = enemies;
    state.counters["wall"] = wall;
    // The battle's first frame makes every picture the level can show ready (render:1).
    if (st.frameMs.size() > 1) {
        state.counters["first_frame_ms"] = st.frameMs.front();
        state.counters["worst_later_ms"] =
            *std::max_element(st.frameMs.begin() + 1, st.frameMs.end());
    }
    state.counters["prepare_ms"] = prepared.ms;
    state.counters["kept_mb"] = prepared.keptBytes / 1048576.0;
    state.counters["prepared_rasters"] = static_cast<double>(prepared.rasters);
    state.counters["prepared_turned"] = static_cast<double>(prepared.turned);
}
// The player's save is a file: the buttons' reads of their unlocks and the medals'
// writes then go through it, as in the game.
BENCHMARK(BM_HeaviestLevel)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->ArgNames({"render", "save_file"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen drawing and silent sound need no display and no sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintLaneTable();
    benchmark::Shutdown();
    return 0;
}
