// The world's event hub: ten events, raised only through the hub's raise
// operations; behaviours subscribe while their entity is active.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/Delegate.h"
#include "engine/base/Event.h"
#include "engine/base/Math.h"
#include "engine/base/Subscription.h"
#include "game/core/Events.h"

namespace hw {
class Entity;
class World;
}  // namespace hw

namespace game {

class EventManager;

// The hub's events: subscribing is public, raising belongs to the hub.
template <class... A>
using Event = hw::Event<EventManager, A...>;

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
