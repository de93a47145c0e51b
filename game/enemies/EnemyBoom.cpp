#include "game/enemies/EnemyBoom.h"

#include "game/core/SoundManager.h"
#include "game/enemies/EnemyKind.h"

namespace game {

HW_ENEMY_KIND_BEHAVIOUR(EnemyBoom)

// Shot down, the bomber only explodes: it has no death cry.
EnemyBoom::EnemyBoom() : Hittable(false), EnemyMovement(static_cast<Behaviour&>(*this)) {
    timeToMove = 1;
}

void EnemyBoom::Describe(Fields& f) {
    DescribeMovement(f);
    DescribeHitPoints(f);
    f("attackDamage", attackDamage, Range(0, 1000));
}

void EnemyBoom::OnActivated() {
    Subscribe(Hub(GetWorld()).OnLoseLevel, Bind<&EnemyBoom::Stop>(this));
    isMoving = false;
    NewLife();
    SetPointAppear();
    PrepareToMove();
}

void EnemyBoom::OnFrame() {
    MoveToDestination();
}

void EnemyBoom::AttackHuman() {
    // Shot down in the same frame it arrived: that death has already been handled.
    if (isDead) return;
    TakeReferences();
    isDead = true;
    HP = 0;
    const Vec3 at = GetEntity().GetTransform().Position();
    Hub(GetWorld()).HumanIsAttacked(attackDamage);
    Hub(GetWorld()).EffectEvent(Events::EXPLODE, at);
    Hub(GetWorld()).HelperEvent(Events::ENEMY_DISAPPEAR_AWAY_HELPER_VISION, &GetEntity());
    if (soundManager) soundManager->PlayAudio(soundManager->explosionAS);
    // HP is 0, so switching off counts the bomber as killed.
    GetEntity().SetActive(false);
}

void EnemyBoom::Stop() {
    isMoving = false;
}

}  // namespace game
