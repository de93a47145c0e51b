// Base of every gunner (the player's, the helper, the shooting enemies and the
// mini enemies): a private pool of bullets from one template, and one shot as a
// symmetric fan of bullets from a spawn point, and the fire cycle they all share.
// When to shoot is the gunner's call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/EntityPool.h"
#include "game/combat/Bullet.h"
#include "game/core/Common.h"
#include "game/core/Upgrades.h"

namespace hw {
class Animator;
class AudioSource;
}  // namespace hw

namespace game {

class SoundManager;

// What a gunner's shop line has bought it (its line's values "bulletsPerShot" and
// "fireRateCut" in the upgrade table).
struct GunnerUpgrade {
    int bulletsPerShot = 0;  // 0 keeps the gunner's own
    float fireRateCut = 0;   // seconds taken off the time between shots
};

enum class BulletType : int32_t { bullet = 0, rocket = 1 };

class Shootable : public Behaviour {
public:
    void Describe(Fields& f) override;
    void DescribeOps(Ops& o) override;
    void OnCreated() override;
    // Opens the bullet pool and finds the sounds; gunners run this first in their
    // own first-frame step.
    void OnFirstFrame() override;

    // How a gunner's bullets fly, once its shop upgrade (if any) is applied.
    struct Gunfire {
        Bullet::Bulletype kind = Bullet::Bulletype::HUMAN_BULLET;
        float interval = 0;  // seconds between shots
        int perShot = 0;
        float flight = 0;  // the longest a bullet flies, in seconds
        // The most bullets that are in flight at some moment of any `window` seconds.
        std::size_t Within(float window) const {
            return BulletsInFlight(interval, perShot, flight + window);
        }
    };
    // Fills the bullet pool ahead with as many bullets as this gunner can have in
    // flight at once, when none flies further than `reach` world units. Before the
    // first frame the pool is made asleep, and that frame opens it. Nothing
    // without a bullet template.
    Gunfire ReserveBullets(float reach);
    // The most bullets in flight at once: shots `interval` seconds apart or more,
    // `perShot` bullets each, each flying at most `flightSeconds`.
    static std::size_t BulletsInFlight(float interval, int perShot, float flightSeconds);
    // The time between shots and the bullets of one, once the upgrade is applied.
    float ShotInterval() const;
    int BulletsPerShot() const;
    const Template& BulletTemplate() const { return bulletTemplate; }
    const hw::EntityPool& Bullets() const { return bullets; }

    const std::vector<Entity*>& BulletsList() const { return bullets.Clones(); }
    Entity* BulletsPool() const { return bullets.Root(); }
    int BulletNumberPerShoot() const { return bulletNumberPerShoot; }
    float FireRate() const { return fireRate; }
    float NextFire() const { return nextFire; }

    // The arm that takes the attack pose while a shot goes out.
    hw::Animator* armAnim = nullptr;

protected:
    // Fires one shot; does not look at fireRate or nextFire.
    void Shoot();
    // Which of the sound manager's groups a gunner's shot plays.
    using ShotSound = std::vector<hw::AudioSource*> SoundManager::*;
    // One turn of the fire cycle: when the gun is ready, a shot, the arm in its
    // attack pose until a quarter second later, the sound, and the next shot
    // fireRate on. Nothing while the last shot is not yet fireRate old.
    void FireWhenReady(ShotSound sound);
    // Ends the arm's attack pose ("StopAnim", due after each shot).
    void StopAnim();
    // What the shop's level of this gunner's line does to it, applied once.
    void ApplyUpgrade(const GunnerUpgrade& upgrade);
    // The name of this gunner's shop line in the upgrade table, or null for none.
    virtual const char* UpgradeLineName() const { return nullptr; }
    // What the saved level of its line does (nothing for a gunner without one).
    GunnerUpgrade Upgrade() const;
    // The name of the bullet pool's root.
    virtual std::string BulletPoolName() const { return "bullet pool"; }

    BulletType bulletType = BulletType::bullet;
    Template bulletTemplate;
    Entity* spawnBulletPoint = nullptr;
    int bulletNumberPerShoot = 1;
    float bulletAngleOffset = 0;
    float fireRate = 0.5f;
    float nextFire = 0;
    hw::EntityPool bullets;
    SoundManager* soundManager = nullptr;
    int32_t attackHash = 0;

  private:
    // fireRate and bulletNumberPerShoot as loaded, before any upgrade.
    float baseFireRate_ = 0.5f;
    int baseBullets_ = 1;
};

}  // namespace game

template <>
struct hw::EnumNames<game::BulletType> {
    static constexpr std::pair<const char*, game::BulletType> values[] = {{"bullet", game::BulletType::bullet},
                                                                         {"rocket", game::BulletType::rocket}};
};
