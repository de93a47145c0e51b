#include "game/combat/Shootable.h"

#include "engine/render/Animator.h"
#include "game/core/SoundManager.h"

namespace game {

void Shootable::Describe(Fields& f) {
    f("bulletType", bulletType);
    f("bulletTemplate", bulletTemplate, Holding("Bullet"));
    f("spawnBulletPoint", spawnBulletPoint, Required());
    f("bulletNumberPerShoot", bulletNumberPerShoot, Range(0, 16));
    f("bulletAngleOffset", bulletAngleOffset, Range(-90, 90));
    f("fireRate", fireRate, Range(0, 60));
    if (const char* line = UpgradeLineName()) UpgradeTable::Check(f.Context(), {line});
}

void Shootable::DescribeOps(Ops& o) {
    o("StopAnim", &Shootable::StopAnim);
}

void Shootable::OnCreated() {
    baseFireRate_ = fireRate;
    baseBullets_ = bulletNumberPerShoot;
}

void Shootable::OnFirstFrame() {
    // At the top level, not under the gunner: bullets in flight never follow it.
    if (bullets.Prepared())
        bullets.Open();
    else
        bullets.Open(GetWorld(), BulletPoolName(), bulletTemplate);
    soundManager = GetWorld().Get<SoundManager>();
    attackHash = hw::Animator::Id("Attack");
}

void Shootable::FireWhenReady(ShotSound sound) {
    if (Now() < nextFire) return;
    Shoot();
    if (armAnim) armAnim->SetBool(attackHash, true);
    if (soundManager) soundManager->PlayAudio(soundManager->*sound);
    Invoke("StopAnim", 0.25f);
    nextFire = Now() + fireRate;
}

void Shootable::StopAnim() {
    if (GetEntity().ActiveInHierarchy() && armAnim) armAnim->SetBool(attackHash, false);
}

void Shootable::ApplyUpgrade(const GunnerUpgrade& upgrade) {
    if (upgrade.bulletsPerShot) bulletNumberPerShoot = upgrade.bulletsPerShot;
    fireRate -= upgrade.fireRateCut;
}

GunnerUpgrade Shootable::Upgrade() const {
    const char* name = UpgradeLineName();
    if (!name) return {};
    const UpgradeLine& line = UpgradeTable::Of(GetWorld()).Line(name);
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    return {line.Whole(prefs, "bulletsPerShot"), line.Number(prefs, "fireRateCut")};
}

float Shootable::ShotInterval() const {
    return baseFireRate_ - Upgrade().fireRateCut;
}

int Shootable::BulletsPerShot() const {
    const GunnerUpgrade u = Upgrade();
    return u.bulletsPerShot ? u.bulletsPerShot : baseBullets_;
}

std::size_t Shootable::BulletsInFlight(float interval, int perShot, float flightSeconds) {
    if (perShot < 1 || !(flightSeconds >= 0)) return 0;
    // A gunner fires at most once a frame, and a bullet that leaves the view is
    // noticed up to a frame late.
    constexpr float kShortFrame = 1.0f / 60.0f;
    constexpr float kLongFrame = 1.0f / 30.0f;
    const float gap = interval > kShortFrame ? interval : kShortFrame;
    const auto shots = static_cast<std::size_t>((flightSeconds + kLongFrame) / gap) + 1;
    return shots * static_cast<std::size_t>(perShot);
}

Shootable::Gunfire Shootable::ReserveBullets(float reach) {
    Gunfire g;
    if (!bulletTemplate) return g;
    g.interval = ShotInterval();
    g.perShot = BulletsPerShot();
    if (!bullets.Root()) bullets.Prepare(GetWorld(), BulletPoolName(), bulletTemplate);
    // One bullet first, to read how fast and as what it flies.
    bullets.Reserve(1);
    const std::vector<Entity*>& made = bullets.Clones().empty() ? bullets.Spares() : bullets.Clones();
    const Bullet* b = made.empty() ? nullptr : made.front()->GetBehaviour<Bullet>();
    if (!b) return g;
    g.kind = b->BulletKind();
    // A bullet that does not move never leaves: one shot's worth is all that can be known.
    g.flight = b->Speed() > 0 ? reach / b->Speed() : 0;
    bullets.Reserve(g.Within(0));
    return g;
}

void Shootable::Shoot() {
    const int n = bulletNumberPerShoot;
    if (n < 1 || !spawnBulletPoint) return;
    const float z = spawnBulletPoint->GetTransform().Rotation();
    const float a = bulletAngleOffset;
    const Vec3 at = spawnBulletPoint->GetTransform().Position();
    // A reused bullet is posed before it is activated.
    auto fire = [&](float rotation) { bullets.Take(at, rotation); };
    if (n % 2 == 1) {
        fire(z);
        for (int k = 1; k <= (n - 1) / 2; ++k) {
            fire(z + static_cast<float>(k) * a);
            fire(z - static_cast<float>(k) * a);
        }
    } else {
        for (int k = 1; k <= n / 2; ++k) {
            float d = (static_cast<float>(k) - 0.5f) * a;
            fire(z + d);
            fire(z - d);
        }
    }
}

}  // namespace game
