#include "game/combat/Helper.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Animator.h"
#include "game/core/Battle.h"
#include "game/core/Constants.h"
#include "game/core/SoundManager.h"

namespace game {

namespace {
// Room for every enemy a battle has on screen at once, so announcements never
// grow the list in the middle of a fight.
constexpr std::size_t kVisionCapacity = 64;
}  // namespace

Helper::Helper() {
    bulletNumberPerShoot = 1;
    fireRate = 0.5f;
}

void Helper::Describe(Fields& f) {
    Shootable::Describe(f);
    f("armTransform", armTransform, Required());
    f("armAnim", armAnim, Required());
}

void Helper::OnActivated() {
    Subscribe(Hub(GetWorld()).OnHelperDetectEnemy, Bind<&Helper::DetectEnemy>(this));
    Subscribe(Hub(GetWorld()).OnEnemyDisappearAwayHelperVision, Bind<&Helper::EnemyOutOfVision>(this));
    Subscribe(Hub(GetWorld()).OnLoseLevel, Bind<&Helper::Disappear>(this));
}

void Helper::OnFirstFrame() {
    Shootable::OnFirstFrame();
    // The list starts empty at construction. It is not emptied here: the helper
    // listens from its activation on, and an enemy announced in the physics step
    // before this first frame would otherwise be forgotten for good.
    enemiesInVision.reserve(kVisionCapacity);
    CheckUpgrade();
}

void Helper::CheckUpgrade() {
    ApplyUpgrade(Upgrade());
}

void Helper::OnFrame() {
    const Battle* gc = GetWorld().Get<Battle>();
    if (!enemiesInVision.empty() && !(gc && gc->Win())) ShootEnemies();
}

void Helper::DetectEnemy(Entity* enemy) {
    enemiesInVision.push_back(enemy);
}

void Helper::EnemyOutOfVision(Entity* enemy) {
    auto it = std::find(enemiesInVision.begin(), enemiesInVision.end(), enemy);
    if (it != enemiesInVision.end()) enemiesInVision.erase(it);
}

void Helper::ShootEnemies() {
    Entity* target = enemiesInVision.front();
    if (armTransform && target) {
        const Vec3 d = target->GetTransform().Position() - armTransform->GetTransform().Position();
        armTransform->GetTransform().SetRotation(std::atan2(d.y, d.x) * 57.29578f);
    }
    FireWhenReady(&SoundManager::humanShoot);
}

void Helper::Disappear() {
    GetEntity().SetActive(false);
}

}  // namespace game
