#include "game/enemies/MiniEnemy.h"

#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/Battle.h"
#include "game/core/SoundManager.h"

namespace game {

MiniEnemy::MiniEnemy() : PointMove(static_cast<Behaviour&>(*this)) {
    timeToFall = 1;
    timeToMove = 1;
    bulletNumberPerShoot = 1;
    fireRate = 0.5f;
}

void MiniEnemy::Describe(Fields& f) {
    Shootable::Describe(f);
    f("startPointToRun_AxisY", startPointToRun_AxisY, NonEmpty());
    f("destinationPoint_AxisX", destinationPoint_AxisX, NonEmpty());
    f("timeToFall", timeToFall, Above(0, 5));
    f("timeToMove", timeToMove, Above(0, 5));
    f("armSpr", armSpr, Required());
    f("armAnim", armAnim, Required());
    f("parachute", parachute);
}

void MiniEnemy::OnActivated() {
    Subscribe(Hub(GetWorld()).OnLoseLevel, Bind<&MiniEnemy::Stop>(this));
    isFalling = true;
    canShoot = false;
    ShowParachute(true);
    const Vec3 here = GetEntity().GetTransform().Position();
    float landY = here.y;
    if (!startPointToRun_AxisY.empty()) {
        const int k = GetWorld().Rng().Range(0, static_cast<int>(startPointToRun_AxisY.size()));
        landY = startPointToRun_AxisY[static_cast<std::size_t>(k)];
    }
    MoveTo({here.x, landY, 0});
    if (auto* gc = GetWorld().Get<Battle>()) gc->SetTotalEnemies(gc->TotalEnemies() + 1);
}

void MiniEnemy::OnFirstFrame() {
    Shootable::OnFirstFrame();
    if (armSpr) originalArmSpr = armSpr->GetSprite();
}

void MiniEnemy::OnFrame() {
    MoveToDestination(isFalling ? timeToFall : timeToMove);
    ShootHuman();
}

void MiniEnemy::OnDeactivated() {
    if (armSpr && originalArmSpr) armSpr->SetSprite(originalArmSpr);
}

void MiniEnemy::MoveToDestination(float speed) {
    // The run must start exactly at the landing height, which the leg's end gives.
    if (!isMoving || !Advance(speed)) return;
    if (isFalling) {
        // Landed: the run starts on this same frame, at the landing height.
        isFalling = false;
        ShowParachute(false);
        const Vec3 here = GetEntity().GetTransform().Position();
        if (destinationPoint_AxisX.empty()) return;
        const int m = GetWorld().Rng().Range(0, static_cast<int>(destinationPoint_AxisX.size()));
        MoveTo({destinationPoint_AxisX[static_cast<std::size_t>(m)], here.y, 0});
    } else {
        canShoot = true;
    }
}

void MiniEnemy::ShootHuman() {
    if (!canShoot) return;
    // The bullet sound whatever it fires: the mini enemy has no missile sound.
    FireWhenReady(&SoundManager::enemyShootBullet);
}

void MiniEnemy::Stop() {
    canShoot = false;
    isMoving = false;
}

void MiniEnemy::ShowParachute(bool shown) {
    if (parachute) parachute->SetActive(shown);
}

}  // namespace game
