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

EventManager& Bullet::Hub() {
    // A bullet can be hit in the physics step that comes before its first frame.
    if (!eventManager) eventManager = &EventManager::Instance();
    return *eventManager;
}

void Bullet::OnActivated() {
    // Until the first frame has recorded where a rocket belongs, the pose it was
    // switched on with is the one to go back to: a rocket that is stopped before
    // its first frame must not fall back to the pool's origin with no damage.
    if (!HadFirstFrame()) {
        originalPos = GetEntity().GetTransform().LocalPosition();
        originalDamage = damage;
    }
}

void Bullet::OnFirstFrame() {
    Hub();
    soundManager = SoundManager::Instance();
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
    const Vec3 at = GetEntity().GetTransform().Position();
    if (!soundManager) soundManager = SoundManager::Instance();
    const bool wall = other.GetEntity().CompareTag(Constants::tag_4);
    switch (bulletType) {
        case Bulletype::HUMAN_BULLET:
            Hub().EffectEvent(Events::HUMAN_BULLET_COLLIDE, at);
            if (soundManager) soundManager->PlayAudio(soundManager->impactAS);
            break;
        case Bulletype::HUMAN_ROCKET:
            // Its explosion comes with the switch-off, whatever switches it off.
            if (soundManager) soundManager->PlayAudio(soundManager->explosionAS);
            break;
        case Bulletype::ENEMY_BULLET:
            Hub().EffectEvent(Events::ENEMY_BULLET_COLLIDE, at);
            if (wall) Hub().HumanIsAttacked(damage);
            if (soundManager) soundManager->PlayAudio(soundManager->impactAS);
            break;
        case Bulletype::ENEMY_ROCKET:
            Hub().EffectEvent(Events::EXPLODE, at);
            if (wall) Hub().HumanIsAttacked(damage);
            if (soundManager) soundManager->PlayAudio(soundManager->explosionAS);
            break;
    }
    GetEntity().SetActive(false);
}

void Bullet::OnDeactivated() {
    if (bulletType == Bulletype::HUMAN_ROCKET) {
        // A scene that ends takes its rockets down with it: nothing explodes then.
        if (!GetEntity().IsRemoved())
            Hub().EffectEvent(Events::EXPLODE, GetEntity().GetTransform().Position());
        GetEntity().GetTransform().SetLocalPosition(originalPos);
        damage = originalDamage;
    }
    isCollide = false;
}

void Bullet::OnLeftView() {
    GetEntity().SetActive(false);
}

void Bullet::IncreaseDamage() {
    if (bulletType == Bulletype::HUMAN_ROCKET) damage += 200;
}

}  // namespace game
