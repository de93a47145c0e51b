// The bomber: walks in like every enemy and blows itself up against the wall
// on arrival. It has no separate body: it keeps its own hit points and can be
// shot down on its way, which drops coins and earns score; exploding at the
// wall earns nothing but still counts as a kill.
#pragma once

#include <cstdint>

#include "game/core/Common.h"
#include "game/core/EventManager.h"
#include "game/enemies/EnemyMovement.h"

namespace game {

class GameController;
class SoundManager;

class EnemyBoom : public Behaviour, public EnemyMovement {
  public:
    EnemyBoom();
    void Describe(Fields& f) override;
    void HashState(StateHash& h) const override { h.Add(HP); }
    // Every activation: a new life with full hit points, a new height and destination.
    void OnActivated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnSensorContact(hw::Collider2D& other) override;
    // Counts the kill when the bomber goes with no hit points left.
    void OnDeactivated() override;

    int HitPoints() const { return HP; }
    int AttackDamage() const { return attackDamage; }
    int CoinNumber() const { return coinNumber; }
    bool IsDetected() const { return isDetected; }
    bool IsDead() const { return isDead; }

  protected:
    void OnArrival() override { AttackHuman(); }

  private:
    void AttackHuman();
    // The battle is lost: stand still for good; it can still be shot down.
    void Stop();
    // Fills the references on the first frame, or earlier when a hit comes in
    // the physics step before it.
    void TakeReferences();
    void SetBar(float fraction);
    void Die();

    GameController* gameController = nullptr;
    SoundManager* soundManager = nullptr;
    Entity* hpBar = nullptr;
    int HP = 100;
    int originalHP = 0;
    int coinNumber = 2;
    float scoreBonus = 100;
    int attackDamage = 0;
    bool isDetected = false;
    bool isDead = false;
    bool ready_ = false;
};

}  // namespace game
