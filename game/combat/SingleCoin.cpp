#include "game/combat/SingleCoin.h"

#include "engine/physics/Rigidbody2D.h"
#include "game/core/Battle.h"

namespace game {

void SingleCoin::Describe(Fields& f) {
    f("rigid2D", rigid2D, Required());
    f("timeToMove", timeToMove, Above(0, 10));
}

void SingleCoin::OnActivated() {
    // The three draws keep this order so that a seed replays the same coin jumps.
    Random& rng = GetWorld().Rng();
    const float v = rng.Range(4.0f, 7.0f);
    const float h = rng.Range(0.75f, 2.0f);
    const float s = rng.Range(0.0f, 1.0f);
    if (rigid2D) rigid2D->SetVelocity({h * (s > 0.5f ? -1.0f : 1.0f), v});
    StartRoutine(Disappear());
}

Routine SingleCoin::Disappear() {
    co_await Wait(kLifetime);
    // A coin already on its way is always counted on arrival.
    if (!isMoving) GetEntity().SetActive(false);
}

void SingleCoin::ReadyRoutines(std::size_t count) {
    // Made and never started: a routine runs nothing before the scheduler starts it.
    std::vector<Routine> ready;
    ready.reserve(count);
    for (std::size_t i = 0; i < count; ++i) ready.push_back(Disappear());
}

void SingleCoin::PrepareToMove() {
    startPos = GetEntity().GetTransform().Position();
    timeStartMove = Now();
    isMoving = true;
}

void SingleCoin::OnFrame() {
    if (!isMoving) return;
    Battle* gc = GetWorld().Get<Battle>();
    Entity* target = gc ? gc->PointPullCoin() : nullptr;
    const float t = (Now() - timeStartMove) / timeToMove;
    // Read every frame, so a collection point that moves is followed.
    if (target)
        GetEntity().GetTransform().SetPosition(
            Lerp(startPos, target->GetTransform().Position(), Clamp01(t)));
    if (t >= 1) {
        isMoving = false;
        Hub(GetWorld()).PlayerGetCoin();
        GetEntity().SetActive(false);
    }
}

void SingleCoin::OnDeactivated() {
    // Back to the origin of the pool entity; a pooled coin never flies.
    GetEntity().GetTransform().SetLocalPosition({0, 0, 0});
    isMoving = false;
}

}  // namespace game
