// The engine's own overlap pass keeps its lists from step to step and re-sorts
// them; whatever a crowd does between steps (drifting, jumping across the
// field, switching off and on, changing layer or size), the contacts begun
// must be exactly those a test of every pair from scratch finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Random.h"
#include "tests/engine/physics/PhysicsTestWorld.h"

namespace hw {
namespace {

using test::AddBody;
using test::AddCircle;
using test::ContactLog;
using test::PhysicsTestWorld;

// On a grid of 0.1 with these radii, no two circles ever just touch: every
// sum of two radii is at least 0.002 away from any distance between grid points.
constexpr float kRadii[] = {0.23f, 0.31f};
const char* const kLayers[] = {"Probe", "Enemy", "Zone", "Ghost"};

bool Meet(const std::string& a, const std::string& b) {
    auto is = [&](const char* x, const char* y) {
        return (a == x && b == y) || (a == y && b == x);
    };
    return is("Probe", "Zone") || is("Probe", "Enemy") || is("Enemy", "Enemy");
}

struct Member {
    Entity* e = nullptr;
    CircleCollider2D* shape = nullptr;
    ContactLog* log = nullptr;
    std::string layer;
    int radius = 0;  // index into kRadii
    int life = 0;    // bumped by each switch-on and each new shape: a new contact then
    bool kinematic = false;
};

float OnGrid(Random& rng, float lo, float hi) {
    return std::round(rng.Range(lo, hi) * 10) / 10;
}

TEST(SweptSensor, ContactsBegunMatchEveryPairTestedAfreshWhateverTheCrowdDoes) {
    PhysicsTestWorld w;
    Random rng(7);
    std::vector<Member> crowd;
    for (int i = 0; i < 150; ++i) {
        Member m;
        m.layer = kLayers[i % 3];
        m.radius = i % 2;
        // A few zones are Box2D's own bodies (kinematic), met by the sweep too.
        // They keep their layer: two kinematic bodies never meet.
        const bool kinematic = m.layer == "Zone" && i % 4 == 2;
        m.kinematic = kinematic;
        m.e = w.Make("Member", {OnGrid(rng, -3, 3), OnGrid(rng, -2, 2)}, m.layer,
                     [&](Entity& e) {
                         if (kinematic) AddBody(e, RigidbodyType::Kinematic);
                         m.shape = &AddCircle(e, kRadii[m.radius], true);
                         m.log = &e.Add<ContactLog>();
                     });
        crowd.push_back(m);
    }
    using Key = std::pair<int, int>;  // member, life
    std::set<std::pair<Key, Key>> touching;
    long begun = 0;
    for (int step = 0; step < 400; ++step) {
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            Member& m = crowd[i];
            const float roll = rng.Range(0.0f, 1.0f);
            Transform& t = m.e->GetTransform();
            const Vec3 p = t.Position();
            if (roll < 0.5f) {  // a drift of a grid step or two
                t.SetPosition({std::round((p.x + OnGrid(rng, -0.2f, 0.2f)) * 10) / 10,
                               std::round((p.y + OnGrid(rng, -0.2f, 0.2f)) * 10) / 10, 0});
            } else if (roll < 0.56f) {  // across the field
                t.SetPosition({OnGrid(rng, -3, 3), OnGrid(rng, -2, 2), 0});
            } else if (roll < 0.60f) {
                m.e->SetActive(!m.e->ActiveSelf());
                if (m.e->ActiveSelf()) ++m.life;
            } else if (roll < 0.62f) {
                m.e->SetActive(false);  // off and on again at once: a new life
                m.e->SetActive(true);
                ++m.life;
            } else if (roll < 0.64f && !m.kinematic) {
                m.layer = kLayers[static_cast<int>(rng.Range(0.0f, 3.99f))];
                m.e->SetLayer(w.world->LayerIndex(m.layer));
            } else if (roll < 0.66f) {
                m.radius = 1 - m.radius;
                m.shape->SetRadius(kRadii[m.radius]);
                ++m.life;
            }
        }
        // Now and then the whole crowd jumps at once: too much for a re-sort.
        if (step % 97 == 50)
            for (std::size_t i = 0; i < crowd.size(); ++i)
                crowd[i].e->GetTransform().SetPosition({OnGrid(rng, -3, 3), OnGrid(rng, -2, 2), 0});
        for (Member& m : crowd) m.log->hits.clear();
        w.Steps(1);

        std::set<std::pair<Key, Key>> now;
        std::vector<std::multiset<const Entity*>> expected(crowd.size());
        for (std::size_t a = 0; a < crowd.size(); ++a)
            for (std::size_t b = a + 1; b < crowd.size(); ++b) {
                const Member& ma = crowd[a];
                const Member& mb = crowd[b];
                if (!ma.e->ActiveSelf() || !mb.e->ActiveSelf() || !Meet(ma.layer, mb.layer)) continue;
                const Vec3 pa = ma.e->GetTransform().Position(), pb = mb.e->GetTransform().Position();
                const float reach = kRadii[ma.radius] + kRadii[mb.radius];
                const float dx = pa.x - pb.x, dy = pa.y - pb.y;
                if (dx * dx + dy * dy >= reach * reach) continue;
                const auto pair = std::make_pair(Key{static_cast<int>(a), ma.life},
                                                 Key{static_cast<int>(b), mb.life});
                now.insert(pair);
                if (touching.count(pair)) continue;
                expected[a].insert(mb.e);
                expected[b].insert(ma.e);
                ++begun;
            }
        touching = std::move(now);
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            std::multiset<const Entity*> heard;
            for (const auto& h : crowd[i].log->hits) {
                EXPECT_TRUE(h.sensor);
                heard.insert(&h.other->GetEntity());
            }
            ASSERT_EQ(heard, expected[i]) << "member " << i << " at step " << step;
        }
    }
    // The crowd met often enough for the comparison to mean something.
    EXPECT_GT(begun, 1000);
}

}  // namespace
}  // namespace hw
