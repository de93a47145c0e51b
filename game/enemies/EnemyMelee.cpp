#include "game/enemies/EnemyMelee.h"

#include "engine/render/Animator.h"
#include "game/enemies/EnemyKind.h"

namespace game {

HW_ENEMY_KIND_BEHAVIOUR(EnemyMelee)

EnemyMelee::EnemyMelee() : EnemyMovement(static_cast<Behaviour&>(*this)) {
    attackRate = 1;
    attackDamage = 20;
    timeToMove = 1;
}

void EnemyMelee::Describe(Fields& f) {
    f("attackRate", attackRate, Range(0, 60));
    f("attackDamage", attackDamage, Range(0, 1000));
    DescribeMovement(f);
    f("armAnim", armAnim, Required());
}

void EnemyMelee::OnActivated() {
    Subscribe(Hub(GetWorld()).OnLoseLevel, Bind<&EnemyMelee::Stop>(this));
    isMoving = false;
    canAttack = false;
    SetPointAppear();
    PrepareToMove();
}

void EnemyMelee::OnFirstFrame() {
    attackHash = hw::Animator::Id("Attack");
}

void EnemyMelee::OnFrame() {
    MoveToDestination();
    AttackHuman();
}

void EnemyMelee::OnArrival() {
    isMoving = false;
    canAttack = true;
    // Stays set for good: the club swings from arrival on.
    if (armAnim) armAnim->SetBool(attackHash, true);
}

void EnemyMelee::AttackHuman() {
    if (!canAttack || Now() < nextAttack) return;
    Attack();
    nextAttack = Now() + attackRate;
}

void EnemyMelee::Attack() {
    Hub(GetWorld()).HumanIsAttacked(attackDamage);
}

void EnemyMelee::Stop() {
    canAttack = false;
    isMoving = false;
}

}  // namespace game
