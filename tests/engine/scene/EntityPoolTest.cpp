#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/StateHash.h"
#include "engine/data/Fields.h"
#include "engine/scene/EntityPool.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/TestWorld.h"

namespace hw {
namespace {

// Writes what happens to it, and draws a random number each time it is switched
// on, which the state hash then holds: a spare that ran a hook would show.
class Spark : public Behaviour {
  public:
    void OnCreated() override { Note("created"); }
    void OnActivated() override {
        drawn = GetWorld().Rng().Range(0, 1000);
        Note("on");
    }
    void OnFirstFrame() override { Note("first"); }
    void OnDeactivated() override { Note("off"); }
    void HashState(StateHash& h) const override { h.Add(drawn); }
    void Describe(Fields& f) override { f("source", source); }
    void Note(const char* what) {
        if (trace) trace->push_back(GetEntity().Name() + ":" + what);
    }
    Template source;
    int drawn = 0;
    static inline std::vector<std::string>* trace = nullptr;
};

constexpr const char* kTemplate = R"({"name": "Spark", "behaviours": {"Spark": {}},
    "children": [{"name": "Glow", "position": [0.5, 0], "behaviours": {"Spark": {}}}]})";

// One world with a scene that holds the template, and a pool of it.
struct PoolWorld {
    std::vector<std::string> trace;
    test::CoreWorld w;
    EntityPool pool;
    explicit PoolWorld(const char* templateJson = kTemplate) {
        Registry::Global().AddBehaviour<Spark>("Spark");
        w.files.Write("templates/spark.json", templateJson);
        w.files.Write("scenes/S.json", R"({"entities": [{"name": "Owner",
            "behaviours": {"Spark": {"source": "templates/spark.json"}}}]})");
        std::vector<std::string> errors;
        EXPECT_TRUE(w.world.LoadSceneNow("S", &errors)) << (errors.empty() ? "" : errors[0]);
        Spark::trace = &trace;
    }
    ~PoolWorld() { Spark::trace = nullptr; }
    const Template& Source() { return w.world.Find("Owner")->GetBehaviour<Spark>()->source; }
    std::vector<std::string> Found() {
        std::vector<std::string> out;
        for (Spark* s : w.world.FindBehaviours<Spark>())
            out.push_back(s->GetEntity().Name() + "=" + std::to_string(s->drawn));
        return out;
    }
};

// What one run of a pool shows: the hooks in order, the state hash, and the
// behaviours FindBehaviours lists, after each step.
struct Played {
    std::vector<std::string> trace;
    std::vector<uint32_t> hashes;
    std::vector<std::vector<std::string>> found;
    std::vector<std::size_t> handedOut;
    int created = 0;  // OnCreated calls while the clones were taken
    std::size_t made = 0;
};

// Clones are taken, one is made by other code between two takes, one goes back
// and is taken again, and a frame runs the first-frame hooks of a clone and of
// what was made after it. `reserve` spares are made first.
Played Play(std::size_t reserve) {
    PoolWorld p;
    Played r;
    auto look = [&] {
        r.hashes.push_back(p.w.world.StateHash());
        r.found.push_back(p.Found());
        r.handedOut.push_back(p.pool.Clones().size());
    };
    p.w.Step();
    p.pool.Open(p.w.world, "Sparks", p.Source());
    if (reserve) {
        EXPECT_TRUE(p.pool.Reserve(reserve));
        EXPECT_EQ(p.pool.Spares().size(), reserve);
    }
    p.trace.clear();  // spares are created, and nothing more
    look();
    Entity* first = p.pool.Take({1, 0, 0});
    p.w.world.CreateEntity("Between")->Add<Spark>();
    p.pool.Take({2, 0, 0}, 30);
    look();
    p.w.Step();
    look();
    first->SetActive(false);
    EXPECT_EQ(p.pool.Take({3, 0, 0}), first) << "the first free clone is reused";
    p.pool.Take({4, 0, 0});
    p.pool.Take({5, 0, 0});  // one more than three spares
    p.w.Step();
    look();
    // Spares are created ahead, which is the one thing that differs; the rest of
    // what they do must not.
    for (const std::string& t : p.trace)
        if (t.ends_with(":created"))
            ++r.created;
        else
            r.trace.push_back(t);
    r.made = p.pool.Clones().size() + p.pool.Spares().size();
    return r;
}

TEST(EntityPoolTest, APoolFilledAheadPlaysAndHashesAsOneThatClonesWhenNeeded) {
    const Played cloned = Play(0);
    for (std::size_t spares : {1u, 3u, 6u}) {
        SCOPED_TRACE(std::to_string(spares) + " spares");
        const Played ahead = Play(spares);
        EXPECT_EQ(ahead.trace, cloned.trace);
        EXPECT_EQ(ahead.hashes, cloned.hashes);
        EXPECT_EQ(ahead.found, cloned.found);
        EXPECT_EQ(ahead.handedOut, cloned.handedOut);
        // Two entities a clone; the spares' were created before the clones were taken.
        EXPECT_EQ(ahead.made, std::max<std::size_t>(spares, 4));
        EXPECT_EQ(ahead.created, 1 + 2 * static_cast<int>(ahead.made - spares));
    }
    EXPECT_EQ(cloned.created, 1 + 2 * 4);
    // The order woken clones must keep: the clone's first frame after what was
    // made before it was taken.
    const std::vector<std::string> firsts = {"Between:first", "Spark:first", "Glow:first"};
    EXPECT_NE(std::search(cloned.trace.begin(), cloned.trace.end(), firsts.begin(), firsts.end()),
              cloned.trace.end());
}

TEST(EntityPoolTest, SparesRunNoHookAndStayOutOfTheGameUntilHandedOut) {
    PoolWorld p;
    p.w.Step();
    p.pool.Open(p.w.world, "Sparks", p.Source());
    const uint32_t before = p.w.world.StateHash();
    const std::vector<std::string> found = p.Found();
    const std::size_t entities = p.w.world.Entities().size();
    p.trace.clear();
    ASSERT_TRUE(p.pool.Reserve(2));
    EXPECT_EQ(p.trace, (std::vector<std::string>{"Spark:created", "Glow:created", "Spark:created",
                                                 "Glow:created"}));
    EXPECT_EQ(p.w.world.Entities().size(), entities + 4 + 1) << "two clones of two, and their holder";
    EXPECT_EQ(p.w.world.StateHash(), before) << "nor do they draw numbers or show in the hash";
    EXPECT_EQ(p.Found(), found);
    EXPECT_TRUE(p.pool.Clones().empty());
    EXPECT_TRUE(p.pool.Reserve(1)) << "it holds that many already";
    EXPECT_EQ(p.pool.Spares().size(), 2u);

    Entity* a = p.pool.Take({1, 2, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsAsleep());
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(a->Parent(), p.pool.Root());
    EXPECT_NEAR(a->FindPath("Glow")->GetTransform().Position().x, 1.5f, 1e-5f);
    EXPECT_EQ(p.pool.Spares().size(), 1u);
    EXPECT_EQ(p.pool.Root()->Children(), std::vector<Entity*>{a}) << "spares are not its children";
    // More spares while a clone is in use: the clone is left alone.
    p.trace.clear();
    EXPECT_TRUE(p.pool.Reserve(4));
    EXPECT_EQ(p.trace, (std::vector<std::string>{"Spark:created", "Glow:created", "Spark:created",
                                                 "Glow:created"}));
    EXPECT_EQ(p.pool.Spares().size(), 3u);
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(p.pool.Root()->Children().size(), 1u);
}

TEST(EntityPoolTest, APreparedPoolCountsAsMadeWhenItsOwnerOpensIt) {
    PoolWorld ahead;
    ahead.w.Step();
    ahead.pool.Prepare(ahead.w.world, "Sparks", ahead.Source());
    ASSERT_TRUE(ahead.pool.Reserve(2));
    EXPECT_TRUE(ahead.pool.Prepared());
    EXPECT_EQ(ahead.w.world.Find("Sparks"), nullptr);
    EXPECT_EQ(ahead.pool.Take({0, 0, 0}), nullptr) << "not open yet";

    PoolWorld later;
    later.w.Step();
    EXPECT_EQ(ahead.w.world.StateHash(), later.w.world.StateHash());
    for (PoolWorld* p : {&ahead, &later}) p->w.world.CreateEntity("Before");
    ahead.pool.Open();
    later.pool.Open(later.w.world, "Sparks", later.Source());
    EXPECT_FALSE(ahead.pool.Prepared());
    EXPECT_EQ(ahead.w.world.Find("Sparks"), ahead.pool.Root());
    for (PoolWorld* p : {&ahead, &later}) {
        p->w.world.CreateEntity("After");
        p->pool.Take({1, 0, 0});
    }
    EXPECT_EQ(ahead.w.world.StateHash(), later.w.world.StateHash());
}

// A template saved switched off gives clones switched off, spare or not.
TEST(EntityPoolTest, AHandedOutSpareIsSwitchedOnAsItsTemplateIs) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active template" : "inactive template");
        const std::string json = std::string(R"({"name": "Spark", "active": )") +
                                 (active ? "true" : "false") + R"(, "behaviours": {"Spark": {}}})";
        for (std::size_t spares : {0u, 1u}) {
            PoolWorld p(json.c_str());
            p.w.Step();
            p.pool.Open(p.w.world, "Sparks", p.Source());
            if (spares) {
                ASSERT_TRUE(p.pool.Reserve(spares));
            }
            Entity* e = p.pool.Clone({0, 0, 0}, 0);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->ActiveSelf(), active) << spares << " spares";
        }
    }
}

}  // namespace
}  // namespace hw
