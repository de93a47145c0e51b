#include "game/enemies/MiniEnemy.h"

#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/battle/GameController.h"
#include "game/core/SoundManager.h"

namespace game {

MiniEnemy::MiniEnemy() {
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

void MiniEnemy::DescribeOps(Ops& o) {
    o("StopAnim", &MiniEnemy::StopAnim);
}

void MiniEnemy::OnActivated() {
    Subscribe(Hub().OnLoseLevel, Bind<&MiniEnemy::Stop>(this));
    isFalling = true;
    canShoot = false;
    ShowParachute(true);
    const Vec3 here = GetEntity().GetTransform().Position();
    float landY = here.y;
    if (!startPointToRun_AxisY.empty()) {
        const int k = GetWorld().Rng().Range(0, static_cast<int>(startPointToRun_AxisY.size()));
        landY = startPointToRun_AxisY[static_cast<std::size_t>(k)];
    }
    PrepareToMove({here.x, landY, 0});
    if (auto* gc = GameController::Instance()) gc->SetTotalEnemies(gc->TotalEnemies() + 1);
}

void MiniEnemy::OnFirstFrame() {
    Shootable::OnFirstFrame();
    soundManager = SoundManager::Instance();
    if (armSpr) originalArmSpr = armSpr->GetSprite();
    attackHash = hw::Animator::Id("Attack");
}

void MiniEnemy::OnFrame() {
    MoveToDestination(isFalling ? timeToFall : timeToMove);
    ShootHuman();
}

void MiniEnemy::OnDeactivated() {
    if (armSpr && originalArmSpr) armSpr->SetSprite(originalArmSpr);
}

void MiniEnemy::PrepareToMove(Vec3 destination) {
    startPoint = GetEntity().GetTransform().Position();
    endPoint = destination;
    timeStartMove = Now();
    isMoving = true;
}

void MiniEnemy::MoveToDestination(float speed) {
    if (!isMoving) return;
    const float t = (Now() - timeStartMove) / speed;
    // The end of a leg is written as it is, not interpolated: a + (b - a) can miss b
    // by a rounding step, and the run must start exactly at the landing height.
    GetEntity().GetTransform().SetPosition(t >= 1 ? endPoint
                                                  : Lerp(startPoint, endPoint, Clamp01(t)));
    if (t < 1) return;
    isMoving = false;
    if (isFalling) {
        // Landed: the run starts on this same frame, at the landing height.
        isFalling = false;
        ShowParachute(false);
        const Vec3 here = GetEntity().GetTransform().Position();
        if (destinationPoint_AxisX.empty()) return;
        const int m = GetWorld().Rng().Range(0, static_cast<int>(destinationPoint_AxisX.size()));
        PrepareToMove({destinationPoint_AxisX[static_cast<std::size_t>(m)], here.y, 0});
    } else {
        canShoot = true;
    }
}

void MiniEnemy::ShootHuman() {
    if (!canShoot || Now() < nextFire) return;
    Shoot();
    if (armAnim) armAnim->SetBool(attackHash, true);
    // The bullet sound whatever it fires: the mini enemy has no missile sound.
    if (soundManager) soundManager->PlayAudio(soundManager->enemyShootBullet);
    Invoke("StopAnim", 0.25f);
    nextFire = Now() + fireRate;
}

void MiniEnemy::StopAnim() {
    if (GetEntity().ActiveInHierarchy() && armAnim) armAnim->SetBool(attackHash, false);
}

void MiniEnemy::Stop() {
    canShoot = false;
    isMoving = false;
}

void MiniEnemy::ShowParachute(bool shown) {
    if (parachute) parachute->SetActive(shown);
}

}  // namespace game
