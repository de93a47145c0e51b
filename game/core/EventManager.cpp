#include "game/core/EventManager.h"

#include "engine/scene/World.h"

namespace game {

EventManager& EventManager::Of(hw::World& world) {
    return world.Make<EventManager>();
}

void EventManager::PlayerHandEvent(Events eventName) {
    if (eventName == Events::HAND_DOWN)
        OnHandDown.Raise();
    else if (eventName == Events::HAND_UP)
        OnHandUp.Raise();
}

void EventManager::HelperEvent(Events eventName, hw::Entity* obj) {
    if (eventName == Events::HELPER_DETECT_ENEMY)
        OnHelperDetectEnemy.Raise(obj);
    else if (eventName == Events::ENEMY_DISAPPEAR_AWAY_HELPER_VISION)
        OnEnemyDisappearAwayHelperVision.Raise(obj);
}

void EventManager::EffectEvent(Events eventName, hw::Vec3 position) { OnSpawnEffect.Raise(eventName, position); }
void EventManager::SpawnCoinEvent(int32_t coinNumber, hw::Vec3 position) { OnSpawnCoin.Raise(coinNumber, position); }
void EventManager::PlayerGetCoin() { OnGetCoin.Raise(); }
void EventManager::AddScore(float score) { OnGetScore.Raise(score); }
void EventManager::HumanIsAttacked(int32_t damage) { OnHumanWallIsAttack.Raise(damage); }
void EventManager::LoseLevel() { OnLoseLevel.Raise(); }

}  // namespace game
