// Base of every enemy part the player can hit (an enemy's body, the bomber):
// its hit points and HP bar, the helper gunner told once per life that it is
// in sight, and on the killing hit the explosion, coins, score and the kill
// counted. What an enemy is, alive, is said here once.
#pragma once

#include <optional>

#include "game/core/Common.h"

namespace game {

class Battle;
class SoundManager;

class Hittable : public Behaviour {
  public:
    // The damage a player-side bullet, rocket or the grenade brings to the enemy it
    // touched; nothing when the collider is none of those, or when its hit already
    // went to another enemy.
    static std::optional<int> HitDamage(Entity& other);

    void HashState(StateHash& h) const override { h.Add(HP); }
    void OnFirstFrame() override { TakeReferences(); }
    void OnSensorContact(hw::Collider2D& other) override;
    // Counts the kill when the enemy goes with no hit points left.
    void OnDeactivated() override;

    // On the field and not yet killed: what the autoplay aims at and the page reports.
    bool Alive() const { return GetEntity().ActiveInHierarchy() && HP > 0 && !isDead; }
    int HitPoints() const { return HP; }
    int OriginalHP() const { return originalHP; }
    int CoinNumber() const { return coinNumber; }
    float ScoreBonus() const { return scoreBonus; }
    bool IsDetected() const { return isDetected; }
    bool IsDead() const { return isDead; }

  protected:
    // dieCry: the enemy's death sound plays with the explosion.
    explicit Hittable(bool dieCry);
    void DescribeHitPoints(Fields& f);
    // A new life from the pool: full hit points, a full bar, not yet seen. The
    // first activation (while cloning) keeps the template's hit points.
    void NewLife();
    // Fills the references on the first frame, or earlier when a hit comes in
    // the physics step before it.
    void TakeReferences();
    // The whole enemy this part belongs to, as the helper knows it (null when the
    // body has no parent); the part itself when that is null.
    virtual Entity* WholeEnemy() { return &GetEntity(); }
    void SetBar(float fraction);

    Battle* gameController = nullptr;
    SoundManager* soundManager = nullptr;
    Entity* hpBar = nullptr;
    int HP = 100;
    int originalHP = 0;
    int coinNumber = 2;
    float scoreBonus = 100;
    bool isDetected = false;
    bool isDead = false;

  private:
    void Die();
    const bool dieCry_;
    bool ready_ = false;
};

}  // namespace game
