/*
 * Turns sensor contacts into lost hit points and, at the end, a counted kill. OnSensorContact asks
 * HitDamage what the touching object is worth, takes it off HP and either shortens the bar or
 * calls Die. Die reports to the hub and the sounds, then switches the enemy off, and OnDeactivated
 * has the Battle check its total. NewLife undoes all this when a used enemy is activated again.
 */
#include "game/enemies/Hittable.h"

#include "engine/physics/Collider2D.h"
#include "game/core/Battle.h"
#include "game/combat/Bullet.h"
#include "game/combat/Grenada.h"
#include "game/core/Constants.h"
#include "game/core/EventManager.h"
#include "game/core/SoundManager.h"

namespace game {

Hittable::Hittable(bool dieCry) : dieCry_(dieCry) {}

void Hittable::DescribeHitPoints(Fields& f) {
    f("hpBar", hpBar, Required());
    f("HP", HP, Range(1, 1000000));
    f("coinNumber", coinNumber, Range(0, 1000));
    f("scoreBonus", scoreBonus, Range(0, 1000000));
}

// originalHP stays 0 until TakeReferences has run, which is how a first activation is told from a
// later one.
void Hittable::NewLife() {
    isDetected = false;
    isDead = false;
    if (originalHP != 0) {
        HP = originalHP;
        SetBar(1);
    }
}

// Must run before any damage, since it takes the current HP as the full value; ready_ keeps later
// calls from taking a reduced one.
void Hittable::TakeReferences() {
    if (ready_) return;
    ready_ = true;
    gameController = GetWorld().Get<Battle>();
    soundManager = GetWorld().Get<SoundManager>();
    originalHP = HP;
}

void Hittable::SetBar(float fraction) {
    if (hpBar) hpBar->GetTransform().SetLocalScale({fraction, 1, 1});
}

void Hittable::OnSensorContact(hw::Collider2D& other) {
    TakeReferences();
    Entity& c = other.GetEntity();
    if (c.CompareTag(Constants::tag_1) && !isDetected) {
        isDetected = true;
        Hub(GetWorld()).HelperEvent(Events::HELPER_DETECT_ENEMY, WholeEnemy());
    }
    const std::optional<int> d = HitDamage(c);
    if (!d) return;
    HP -= *d;
    c.SetActive(false);
    if (HP >= 1) {
        // With 100 original hit points, a hit of 30 leaves 70 and a bar at 0.7.
        SetBar(originalHP > 0 ? static_cast<float>(HP) / static_cast<float>(originalHP) : 1.0f);
        return;
    }
    // Another hit landing after the killing one must not pay coins and score twice.
    if (isDead) return;
    Die();
}

// A tagged object without its behaviour is a hit of 0, so it is still switched off; nullopt leaves
// it alone.
std::optional<int> Hittable::HitDamage(Entity& c) {
    if (c.CompareTag(Constants::tag_6) || c.CompareTag(Constants::tag_7)) {
        auto* b = c.GetBehaviour<Bullet>();
        // One projectile, one enemy: where enemies overlap, the first to take it
        // has its damage.
        if (!b) return 0;
        if (!b->TakeHit()) return std::nullopt;
        return b->damage;
    }
    if (c.CompareTag(Constants::tag_8)) {
        auto* g = c.GetBehaviour<Grenada>();
        return g ? g->damage : 0;
    }
    return std::nullopt;
}

void Hittable::Die() {
    isDead = true;
    SetBar(0);
    Entity* whole = WholeEnemy();
    Entity* root = whole ? whole : &GetEntity();
    Hub(GetWorld()).EffectEvent(Events::EXPLODE, GetEntity().GetTransform().Position());
    Hub(GetWorld()).SpawnCoinEvent(coinNumber, root->GetTransform().Position());
    Hub(GetWorld()).AddScore(scoreBonus);
    Hub(GetWorld()).HelperEvent(Events::ENEMY_DISAPPEAR_AWAY_HELPER_VISION, whole);
    if (soundManager) {
        soundManager->PlayAudio(soundManager->explosionAS);
        if (dieCry_) soundManager->PlayAudio(soundManager->enemyDieAS);
    }
    // Switching the whole enemy off switches this part off too, which counts the kill.
    root->SetActive(false);
}

void Hittable::OnDeactivated() {
    // An enemy switched off with hit points left is not a kill.
    if (HP <= 0 && gameController) gameController->CheckTotalEnemies();
}

}  // namespace game
