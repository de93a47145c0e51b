#include "game/combat/Shootable.h"

namespace game {

void Shootable::Describe(Fields& f) {
    f("bulletType", bulletType);
    f("bulletTemplate", bulletTemplate, Holding("Bullet"));
    f("spawnBulletPoint", spawnBulletPoint, Required());
    f("bulletNumberPerShoot", bulletNumberPerShoot, Range(0, 16));
    f("bulletAngleOffset", bulletAngleOffset, Range(-90, 90));
    f("fireRate", fireRate, Range(0, 60));
}

void Shootable::OnFirstFrame() {
    bulletsList.clear();
    // At the top level, not under the gunner: bullets in flight never follow it.
    bulletsPool = GetWorld().CreateEntity("bullet pool");
}

void Shootable::Shoot() {
    const int n = bulletNumberPerShoot;
    if (n < 1 || !spawnBulletPoint) return;
    const float z = spawnBulletPoint->GetTransform().Rotation();
    const float a = bulletAngleOffset;
    if (n % 2 == 1) {
        CheckBulletsList(z);
        for (int k = 1; k <= (n - 1) / 2; ++k) {
            CheckBulletsList(z + static_cast<float>(k) * a);
            CheckBulletsList(z - static_cast<float>(k) * a);
        }
    } else {
        for (int k = 1; k <= n / 2; ++k) {
            float d = (static_cast<float>(k) - 0.5f) * a;
            CheckBulletsList(z + d);
            CheckBulletsList(z - d);
        }
    }
}

void Shootable::CheckBulletsList(float rotation) {
    const Vec3 at = spawnBulletPoint->GetTransform().Position();
    const std::size_t count = bulletsList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entity* b = bulletsList[i];
        if (b->ActiveInHierarchy()) continue;
        // A reused bullet is posed before it is activated.
        b->GetTransform().SetPosition(at);
        b->GetTransform().SetRotation(rotation);
        b->SetActive(true);
        return;
    }
    if (Entity* clone = GetWorld().Instantiate(bulletTemplate, at, rotation, bulletsPool)) bulletsList.push_back(clone);
}

}  // namespace game
