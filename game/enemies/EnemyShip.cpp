#include "game/enemies/EnemyShip.h"

#include <algorithm>

#include "game/enemies/EnemyKind.h"

namespace game {

HW_ENEMY_KIND_BEHAVIOUR(EnemyShip)

// The appear X adds half the hull's width, not the whole of it.
EnemyShip::EnemyShip() : EnemyMovement(static_cast<Behaviour&>(*this), 0.5f) {
    waveRate = 2.5f;
    spawnRate = 1;
    enemyPerSpawn = 1;
    timeToMove = 1;
}

void EnemyShip::Describe(Fields& f) {
    f("miniEnemyTemplate", miniEnemyTemplate, Holding("MiniEnemy"));
    f("gate", gate, Required());
    f("spawnEnemyPoint", spawnEnemyPoint, Required());
    f("waveRate", waveRate, Range(0, 60));
    f("spawnRate", spawnRate, Range(0, 60));
    f("enemyPerSpawn", enemyPerSpawn, Range(0, 100));
    DescribeMovement(f);
}

void EnemyShip::OnActivated() {
    Subscribe(Hub(GetWorld()).OnLoseLevel, Bind<&EnemyShip::Stop>(this));
    isMoving = false;
    canSpawn = false;
    SetPointAppear();
    PrepareToMove();
}

void EnemyShip::OnFirstFrame() {
    // At the scene root: the mini enemies live on when the ship goes down.
    if (miniEnemies.Prepared())
        miniEnemies.Open();
    else
        miniEnemies.Open(GetWorld(), MiniPoolName(), miniEnemyTemplate);
}

std::size_t EnemyShip::DropsUntil(float sentAt, float until) const {
    // Waves come one pause and a wave's drops apart; a frame apart at the fastest.
    const float cycle = std::max(waveRate + static_cast<float>(enemyPerSpawn) * spawnRate, 1.0f / 60.0f);
    const float arrival = sentAt + timeToMove;
    std::size_t waves = 1;
    if (until > arrival) waves += static_cast<std::size_t>((until - arrival) / cycle);
    return waves * static_cast<std::size_t>(std::max(enemyPerSpawn, 0));
}

void EnemyShip::ReserveMiniEnemies(std::size_t count) {
    if (!miniEnemies.Root()) miniEnemies.Prepare(GetWorld(), MiniPoolName(), miniEnemyTemplate);
    miniEnemies.Reserve(count);
}

void EnemyShip::OnFrame() {
    MoveToDestination();
    SpawnMiniEnemy();
}

void EnemyShip::SpawnMiniEnemy() {
    if (!canSpawn || Now() < nextWave) return;
    if (gate) gate->SetActive(true);
    StartRoutine(Spawn());
    nextWave = Now() + waveRate + static_cast<float>(enemyPerSpawn) * spawnRate;
}

Routine EnemyShip::Spawn() {
    for (int dropped = 0;; ++dropped) {
        if (dropped >= enemyPerSpawn) {
            if (gate) gate->SetActive(false);
            co_return;
        }
        CheckMiniEnemiesList();
        co_await Wait(spawnRate);
    }
}

void EnemyShip::CheckMiniEnemiesList() {
    if (!miniEnemies.Root() || !spawnEnemyPoint) return;
    Entity* mini = miniEnemies.Take(spawnEnemyPoint->GetTransform().Position());
    // A template saved inactive would leave the clone hidden and uncounted.
    if (mini && !mini->ActiveSelf()) mini->SetActive(true);
}

void EnemyShip::Stop() {
    isMoving = false;
    canSpawn = false;
    // A wave under way drops nothing more either.
    StopAllRoutines();
}

}  // namespace game
