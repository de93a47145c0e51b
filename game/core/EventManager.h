// The world's event hub: ten events, raised only through the hub's raise
// operations; behaviours subscribe while their entity is active.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/Delegate.h"
#include "engine/base/Math.h"
#include "engine/base/Subscription.h"
#include "game/core/Events.h"

namespace hw {
class Entity;
class World;
}  // namespace hw

namespace game {

class EventManager;

// One event: subscribing is public, raising belongs to the hub. A behaviour
// subscribes through Behaviour::Subscribe, and the engine drops the handle when
// the behaviour is deactivated; anything else keeps the handle itself.
template <class... A>
class Event {
public:
    using Subscriber = hw::Delegate<A...>;
    // A subscriber added twice is called twice; each handle takes off its own.
    hw::Subscription Subscribe(Subscriber s) {
        subs_.push_back({++lastId_, s});
        ReserveBuffers(subs_.size());
        return hw::Subscription(this, lastId_, &Event::Drop);
    }
    std::size_t SubscriberCount() const { return subs_.size(); }
    // Room for `count` subscribers at once, so that subscribing (and raising) up
    // to that many allocates nothing.
    void Reserve(std::size_t count) {
        subs_.reserve(count);
        ReserveBuffers(count);
    }

private:
    friend class EventManager;
    // Calls every subscriber present when the raise began, in subscription order,
    // whatever they subscribe or unsubscribe meanwhile. The list read is copied
    // into a buffer kept per nesting depth, so a warm raise allocates nothing.
    // The buffers are shared by every event of this signature, and a subscriber may
    // raise another one: they sit in a deque, which never moves a buffer when a
    // deeper raise adds one, so the outer raise keeps reading its own list.
    void Raise(A... a) {
        if (subs_.empty()) return;
        std::deque<std::vector<Subscriber>>& buffers = Buffers();
        static thread_local std::size_t depth = 0;
        if (buffers.size() <= depth) buffers.resize(depth + 1);
        std::vector<Subscriber>& snapshot = buffers[depth];
        snapshot.clear();
        for (const Entry& e : subs_) snapshot.push_back(e.call);
        ++depth;
        for (std::size_t i = 0; i < snapshot.size(); ++i) snapshot[i](a...);
        --depth;
    }
    static std::deque<std::vector<Subscriber>>& Buffers() {
        static thread_local std::deque<std::vector<Subscriber>> buffers;
        return buffers;
    }
    // The buffers of the first few depths are made with the subscriptions, so that
    // the first raise in the middle of a battle finds them ready.
    static void ReserveBuffers(std::size_t count) {
        constexpr std::size_t kReadyDepths = 4;
        std::deque<std::vector<Subscriber>>& buffers = Buffers();
        if (buffers.size() < kReadyDepths) buffers.resize(kReadyDepths);
        for (std::size_t d = 0; d < kReadyDepths; ++d)
            if (buffers[d].capacity() < count) buffers[d].reserve(count);
    }
    struct Entry {
        uint64_t id;
        Subscriber call;
    };
    static void Drop(void* self, uint64_t id) {
        std::vector<Entry>& subs = static_cast<Event*>(self)->subs_;
        for (std::size_t i = 0; i < subs.size(); ++i)
            if (subs[i].id == id) {
                subs.erase(subs.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    std::vector<Entry> subs_;
    uint64_t lastId_ = 0;
};

class EventManager {
public:
    // The world's hub: made on its first use, gone with the world; scene loads never
    // touch it. Each world has its own, so two worlds never hear each other.
    static EventManager& Of(hw::World& world);

    Event<> OnHandDown;
    Event<> OnHandUp;
    Event<hw::Entity*> OnHelperDetectEnemy;
    Event<hw::Entity*> OnEnemyDisappearAwayHelperVision;
    Event<Events, hw::Vec3> OnSpawnEffect;
    Event<int32_t, hw::Vec3> OnSpawnCoin;
    Event<> OnGetCoin;
    Event<float> OnGetScore;
    Event<int32_t> OnHumanWallIsAttack;
    Event<> OnLoseLevel;

    void PlayerHandEvent(Events eventName);
    void HelperEvent(Events eventName, hw::Entity* obj);
    void EffectEvent(Events eventName, hw::Vec3 position);
    void SpawnCoinEvent(int32_t coinNumber, hw::Vec3 position);
    void PlayerGetCoin();
    void AddScore(float score);
    void HumanIsAttacked(int32_t damage);
    void LoseLevel();
};

// The hub, for behaviours that raise or subscribe: Hub(GetWorld()).
inline EventManager& Hub(hw::World& world) { return EventManager::Of(world); }

}  // namespace game
