// The engine's own overlap pass for sensors moved by their transforms (see
// PhysicsWorld.h). Each step every such shape, and every shape of a Box2D body
// on a layer they meet, goes into the list of its layer, sorted along x; each
// pair of layers that the collision matrix lets meet is swept once, so pairs it
// forbids are never looked at. What overlaps now and did not overlap in the
// step before is a contact begun.
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <bit>

#include "engine/base/Prefetch.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Entity.h"

namespace hw {

namespace {

constexpr std::size_t kLookAhead = 8;

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

}  // namespace

void PhysicsWorld::AddProxies(const PhysicsBody& b, int layer) {
    std::vector<Proxy>& list = proxies_[static_cast<std::size_t>(layer)];
    const b2Transform xf = PoseOf(b);
    for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) {
        Collider2D* c = ColliderOf(f);
        if (!c) continue;
        const b2Shape* shape = f->GetShape();
        b2AABB box;
        shape->ComputeAABB(&box, xf, 0);
        list.push_back({box.lowerBound.x, box.upperBound.x, box.lowerBound.y, box.upperBound.y,
                        c->proxy_, &b, c, shape, xf, b.sweepStamp});
    }
}

void PhysicsWorld::TestPair(const Proxy& p, const Proxy& q) {
    // Box2D's own pairs stay Box2D's; a body never meets itself.
    if ((!p.body->swept && !q.body->swept) || p.body == q.body) return;
    if (p.maxY < q.minY || q.maxY < p.minY) return;
    // Box2D's contacts hand a polygon-circle pair to the test polygon first.
    const bool swap = p.shape->GetType() < q.shape->GetType();
    const Proxy& s = swap ? q : p;
    const Proxy& t = swap ? p : q;
    if (!b2TestOverlap(s.shape, 0, t.shape, 0, s.xf, t.xf)) return;
    const Proxy& older = p.id < q.id ? p : q;
    const Proxy& newer = p.id < q.id ? q : p;
    touches_.push_back({older.id, newer.id, older.collider, newer.collider, older.body->epoch,
                        newer.body->epoch});
}

// Both lists are sorted by their boxes' left edges. Each overlapping pair is met
// once, from whichever of the two starts further left.
void PhysicsWorld::SweepPair(std::vector<Proxy>& a, std::vector<Proxy>& b, bool same) {
    if (same) {
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t k = i + 1; k < a.size() && a[k].minX <= a[i].maxX; ++k)
                TestPair(a[i], a[k]);
        return;
    }
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].minX <= b[j].minX) {
            for (std::size_t k = j; k < b.size() && b[k].minX <= a[i].maxX; ++k) TestPair(a[i], b[k]);
            ++i;
        } else {
            for (std::size_t k = i; k < a.size() && a[k].minX <= b[j].maxX; ++k) TestPair(a[k], b[j]);
            ++j;
        }
    }
}

// Box2D's step and the engine's sweep order shapes the same way: by the left
// edge of the box, then by proxy, so the order never depends on the path.
bool PhysicsWorld::LeftOf(const Proxy& p, const Proxy& q) {
    return p.minX < q.minX || (p.minX == q.minX && p.id < q.id);
}

// Shapes move little in a step, so last step's order is nearly this one's and
// an insertion sort has little to do. A list that moved a lot (a crowd put
// somewhere else at once) is sorted outright instead, to the same order.
void PhysicsWorld::SortNearlySorted(Proxy* first, Proxy* last) {
    const auto n = static_cast<std::size_t>(last - first);
    std::size_t budget = 4 * n + 64;
    for (Proxy* i = first + (n ? 1 : 0); i < last; ++i) {
        if (!LeftOf(*i, i[-1])) continue;
        const Proxy p = *i;
        Proxy* j = i;
        do {
            *j = j[-1];
            --j;
        } while (j > first && LeftOf(p, j[-1]) && --budget > 0);
        *j = p;
        if (budget == 0) {
            std::sort(first, last, LeftOf);
            return;
        }
    }
}

b2Transform PhysicsWorld::PoseOf(const PhysicsBody& b) {
    if (!b.parked) return b.body->GetTransform();
    b2Transform xf;
    xf.p.Set(b.at.x, b.at.y);
    xf.q.s = b.sinAngle;
    xf.q.c = b.cosAngle;
    return xf;
}

void PhysicsWorld::SetPose(PhysicsBody& b, b2Vec2 p, float angle) {
    b.at = {p.x, p.y};
    // A bullet keeps its heading: its turn is worked out once.
    if (std::bit_cast<uint32_t>(angle) != std::bit_cast<uint32_t>(b.angle)) {
        b.angle = angle;
        const b2Rot q(angle);
        b.cosAngle = q.c;
        b.sinAngle = q.s;
    }
}

// Its entries are dropped at the next step; it joins again with a new stamp.
void PhysicsWorld::Unlist(PhysicsBody& b) {
    b.sweepList = -1;
}

void PhysicsWorld::FindSweptContacts() {
    const std::size_t layers = std::min(config_.layers.size(), proxies_.size());
    touches_.clear();
    // Each live body's layer is its entity's: the sync before the step has just
    // brought it up to date, so the entities need not be read again here.
    uint32_t sweptLayers = 0;
    for (const PhysicsBody* b : live_)
        if (b->swept) sweptLayers |= 1u << ClampLayer(b->layer);
    uint32_t partners = 0;
    for (std::size_t l = 0; l < layers; ++l)
        if (sweptLayers & (1u << l)) partners |= config_.masks[l];

    // The lists are kept from step to step. A body is on its layer's list while
    // it is swept, or while swept shapes meet its layer; it is taken off when
    // that ends, when it is switched off, when its shapes are made again and when
    // their contacts start over (Unlist), and put on again with a new stamp, so
    // its old entries go.
    toList_.clear();
    for (PhysicsBody* b : live_) {
        const int l = ClampLayer(b->layer);
        const int want = b->swept || (partners & (1u << l)) ? l : -1;
        if (want == b->sweepList) continue;
        b->sweepList = want;
        if (want < 0) continue;
        b->sweepStamp = ++nextStamp_;
        toList_.push_back(b);
    }
    // What stays is brought up to date where it is, then put back in order.
    std::array<std::size_t, PhysicsConfig::kMaxLayers> kept{};
    for (std::size_t l = 0; l < layers; ++l) {
        std::vector<Proxy>& list = proxies_[l];
        std::size_t n = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The bodies and shapes behind the list are all over the heap:
            // those a few entries ahead are asked for.
            if (i + kLookAhead < list.size()) {
                const Proxy& ahead = list[i + kLookAhead];
                PrefetchLines(ahead.body, 2);
                PrefetchLines(ahead.shape, 1);
            }
            const Proxy& p = list[i];
            if (p.body->sweepList != static_cast<int>(l) || p.body->sweepStamp != p.stamp) continue;
            Proxy& q = list[n++];
            q = p;
            q.xf = PoseOf(*q.body);
            b2AABB box;
            q.shape->ComputeAABB(&box, q.xf, 0);
            q.minX = box.lowerBound.x;
            q.maxX = box.upperBound.x;
            q.minY = box.lowerBound.y;
            q.maxY = box.upperBound.y;
        }
        list.resize(n);
        SortNearlySorted(list.data(), list.data() + n);
        kept[l] = n;
    }
    // Newcomers go at the back, are sorted among themselves and merged in
    // from the back, through a scratch list that has room for every shape.
    for (const PhysicsBody* b : toList_) AddProxies(*b, b->sweepList);
    for (std::size_t l = 0; l < layers; ++l) {
        std::vector<Proxy>& list = proxies_[l];
        if (list.size() == kept[l]) continue;
        added_.assign(list.begin() + static_cast<std::ptrdiff_t>(kept[l]), list.end());
        std::sort(added_.begin(), added_.end(), LeftOf);
        std::size_t i = kept[l], j = added_.size(), k = list.size();
        while (j > 0) {
            if (i > 0 && LeftOf(added_[j - 1], list[i - 1]))
                list[--k] = list[--i];
            else
                list[--k] = added_[--j];
        }
    }

    for (std::size_t la = 0; la < layers; ++la) {
        if (proxies_[la].empty()) continue;
        for (std::size_t lb = la; lb < layers; ++lb)
            if (!proxies_[lb].empty() && (config_.masks[la] & (1u << lb)))
                SweepPair(proxies_[la], proxies_[lb], la == lb);
    }

    // Begun: touching now, not in the step before. Delivered in the order of
    // the pairs' proxies, which does not depend on where the shapes are.
    const auto before = [](const Touch& p, const Touch& q) {
        return p.a < q.a || (p.a == q.a && p.b < q.b);
    };
    std::sort(touches_.begin(), touches_.end(), before);
    std::size_t j = 0;
    for (const Touch& t : touches_) {
        while (j < touching_.size() && before(touching_[j], t)) ++j;
        if (j < touching_.size() && touching_[j].a == t.a && touching_[j].b == t.b) continue;
        contacts_.push_back({t.ca, t.cb, t.epochA, t.epochB, true});
    }
    std::swap(touches_, touching_);
}

}  // namespace hw
