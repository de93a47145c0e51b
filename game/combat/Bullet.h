// A projectile: a gunner's pooled bullet or a missile-rain rocket. It flies
// straight along its own x axis, reports its first contact through the event
// hub, and returns to its pool by switching itself off.
#pragma once

#include <cstdint>
#include <utility>

#include "game/core/Common.h"
#include "game/core/EventManager.h"

namespace game {

class SoundManager;

class Bullet : public Behaviour {
  public:
    // Side and kind of the projectile, set on the template.
    enum class Bulletype : int32_t {
        HUMAN_BULLET = 0,  // the player's and the helper's bullets
        HUMAN_ROCKET = 1,  // the missile rain
        ENEMY_BULLET = 2,
        ENEMY_ROCKET = 3,
    };

    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnSensorContact(hw::Collider2D& other) override;
    void OnDeactivated() override;
    void OnLeftView() override;
    bool HearsLeftView() const override { return true; }

    // An enemy body claims the bullet's damage; false when another body already
    // did in this flight (two enemies overlapping where it strikes).
    bool TakeHit() {
        if (taken_) return false;
        taken_ = true;
        return true;
    }

    // The missile rain's top upgrade: rockets hit 200 harder until they next
    // switch off. Other kinds are left as they are.
    void IncreaseDamage();

    // Hit points this projectile removes; read by the enemy body, sent with a wall hit.
    int damage = 20;

    Bulletype BulletKind() const { return bulletType; }
    float Speed() const { return speed; }
    int OriginalDamage() const { return originalDamage; }
    Vec3 OriginalPos() const { return originalPos; }
    bool IsCollide() const { return isCollide; }

  private:
    // The effect, wall damage and sound of a hit, by kind.
    void Impact(bool wall);

    SoundManager* soundManager = nullptr;
    Bulletype bulletType = Bulletype::HUMAN_BULLET;
    float speed = 1;
    int originalDamage = 0;
    Vec3 originalPos{};
    bool isCollide = false;
    bool leftView_ = false;  // this switch-off is the view's, not a hit's
    bool taken_ = false;     // an enemy body has had this flight's damage
};

}  // namespace game

template <>
struct hw::EnumNames<game::Bullet::Bulletype> {
    using B = game::Bullet::Bulletype;
    static constexpr std::pair<const char*, B> values[] = {{"HUMAN_BULLET", B::HUMAN_BULLET},
                                                           {"HUMAN_ROCKET", B::HUMAN_ROCKET},
                                                           {"ENEMY_BULLET", B::ENEMY_BULLET},
                                                           {"ENEMY_ROCKET", B::ENEMY_ROCKET}};
};
