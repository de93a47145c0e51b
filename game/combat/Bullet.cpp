#include "game/combat/Bullet.h"

#include "engine/physics/Collider2D.h"
#include "game/core/Constants.h"
#include "game/core/SoundManager.h"

namespace game {

void Bullet::Describe(Fields& f) {
    f("bulletType", bulletType);
    f("speed", speed, Range(0, 1000));
    f("damage", damage, Range(0, 1000000));
}

void Bullet::OnActivated() {
    taken_ = false;
    // Until the first frame has recorded where a rocket belongs, the pose it was
    // switched on with is the one to go back to: a rocket that is stopped before
    // its first frame must not fall back to the pool's origin with no damage.
    if (!HadFirstFrame()) {
        originalPos = GetEntity().GetTransform().LocalPosition();
        originalDamage = damage;
    }
}

void Bullet::OnFirstFrame() {
    soundManager = GetWorld().Get<SoundManager>();
    originalPos = GetEntity().GetTransform().LocalPosition();
    originalDamage = damage;
}

void Bullet::OnFrame() {
    hw::Transform& t = GetEntity().GetTransform();
    t.SetPosition(t.Position() + t.Right() * (DeltaTime() * speed));
}

void Bullet::OnSensorContact(hw::Collider2D& other) {
    // Two contacts reported in one step: only the first counts.
    if (isCollide) return;
    isCollide = true;
    Impact(other.GetEntity().CompareTag(Constants::tag_4));
    GetEntity().SetActive(false);
}

void Bullet::Impact(bool wall) {
    const Vec3 at = GetEntity().GetTransform().Position();
    if (!soundManager) soundManager = GetWorld().Get<SoundManager>();
    switch (bulletType) {
        case Bulletype::HUMAN_BULLET:
            Hub(GetWorld()).EffectEvent(Events::HUMAN_BULLET_COLLIDE, at);
            if (soundManager) soundManager->PlayAudio(soundManager->impactAS);
            break;
        case Bulletype::HUMAN_ROCKET:
            // Its explosion comes with the switch-off, whatever switches it off.
            if (soundManager) soundManager->PlayAudio(soundManager->explosionAS);
            break;
        case Bulletype::ENEMY_BULLET:
            Hub(GetWorld()).EffectEvent(Events::ENEMY_BULLET_COLLIDE, at);
            if (wall) Hub(GetWorld()).HumanIsAttacked(damage);
            if (soundManager) soundManager->PlayAudio(soundManager->impactAS);
            break;
        case Bulletype::ENEMY_ROCKET:
            Hub(GetWorld()).EffectEvent(Events::EXPLODE, at);
            if (wall) Hub(GetWorld()).HumanIsAttacked(damage);
            if (soundManager) soundManager->PlayAudio(soundManager->explosionAS);
            break;
    }
}

void Bullet::OnDeactivated() {
    // A scene that ends takes its bullets down with it: nothing hits or explodes then.
    const bool sceneEnding = GetEntity().IsRemoved();
    const bool humanSide =
        bulletType == Bulletype::HUMAN_BULLET || bulletType == Bulletype::HUMAN_ROCKET;
    // An enemy body takes a player-side bullet out of play itself, and its contact
    // hook usually runs before this bullet's own: the hit must show and sound all
    // the same, once.
    if (humanSide && !isCollide && !leftView_ && !sceneEnding) Impact(false);
    if (bulletType == Bulletype::HUMAN_ROCKET) {
        if (!sceneEnding) Hub(GetWorld()).EffectEvent(Events::EXPLODE, GetEntity().GetTransform().Position());
        GetEntity().GetTransform().SetLocalPosition(originalPos);
        damage = originalDamage;
    }
    isCollide = false;
    leftView_ = false;
}

void Bullet::OnLeftView() {
    leftView_ = true;
    GetEntity().SetActive(false);
}

void Bullet::IncreaseDamage() {
    if (bulletType == Bulletype::HUMAN_ROCKET) damage += 200;
}

}  // namespace game
