#include "game/enemies/Enemy.h"

#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyKind.h"

namespace game {

HW_ENEMY_KIND_BEHAVIOUR(Enemy)

Enemy::Enemy() : EnemyMovement(static_cast<Behaviour&>(*this)) {
    timeToMove = 1;
    bulletNumberPerShoot = 1;
    fireRate = 0.5f;
}

void Enemy::Describe(Fields& f) {
    Shootable::Describe(f);
    DescribeMovement(f);
    f("armSpr", armSpr, Required());
    f("armAnim", armAnim, Required());
}

void Enemy::OnActivated() {
    Subscribe(Hub(GetWorld()).OnLoseLevel, Bind<&Enemy::Stop>(this));
    isMoving = false;
    canShoot = false;
    SetPointAppear();
    PrepareToMove();
}

void Enemy::OnFirstFrame() {
    Shootable::OnFirstFrame();
    if (armSpr) originalArmSpr = armSpr->GetSprite();
}

void Enemy::OnFrame() {
    MoveToDestination();
    ShootHuman();
}

void Enemy::OnDeactivated() {
    if (armSpr && originalArmSpr) armSpr->SetSprite(originalArmSpr);
    // The animator keeps its flags while switched off, and a "StopAnim" that comes
    // due meanwhile does nothing: an enemy that died mid-shot would walk in again
    // from its pool with its arm firing.
    if (armAnim) armAnim->SetBool(attackHash, false);
}

void Enemy::ShootHuman() {
    if (!canShoot) return;
    FireWhenReady(bulletType == BulletType::rocket ? &SoundManager::enemyShootMissileAS
                                                   : &SoundManager::enemyShootBullet);
}

void Enemy::Stop() {
    canShoot = false;
    isMoving = false;
}

}  // namespace game
