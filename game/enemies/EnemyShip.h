// The carrier ship: flies in like every enemy and, from its stopping point,
// drops waves of mini enemies through a gate in its belly until it dies or the
// battle is lost. It never fires; its body child takes the hits. Each ship
// keeps its own pool of mini enemies, which live on after the ship is gone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/EntityPool.h"
#include "game/core/Common.h"
#include "game/core/EventManager.h"
#include "game/enemies/EnemyMovement.h"

namespace game {

class EnemyShip : public Behaviour, public EnemyMovement {
  public:
    EnemyShip();
    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    bool CanSpawn() const { return canSpawn; }
    float NextWave() const { return nextWave; }
    Entity* MiniEnemyPool() const { return miniEnemies.Root(); }
    const std::vector<Entity*>& MiniEnemiesList() const { return miniEnemies.Clones(); }
    const hw::EntityPool& MiniEnemies() const { return miniEnemies; }

    // How many mini enemies one life of this ship drops when it is sent `sentAt`
    // seconds into the level and drops its last wave by `until` (a first wave on
    // arrival it always drops).
    std::size_t DropsUntil(float sentAt, float until) const;
    // Fills the mini enemy pool ahead; before the first frame it is made asleep
    // and opened by it.
    void ReserveMiniEnemies(std::size_t count);

  protected:
    void OnArrival() override { canSpawn = true; }

  private:
    std::string MiniPoolName() const { return GetEntity().Name() + " mini enemies Pool"; }
    // Starts a wave when the ship is in place and the last wave has had its pause.
    void SpawnMiniEnemy();
    // One wave: the gate opens, enemyPerSpawn drops spawnRate apart, the gate closes.
    Routine Spawn();
    // Drops one mini enemy at the spawn point, reusing a free one first.
    void CheckMiniEnemiesList();
    // The battle is lost: the ship hovers where it is and drops nothing more.
    void Stop();

    Template miniEnemyTemplate;
    Entity* gate = nullptr;
    Entity* spawnEnemyPoint = nullptr;
    float waveRate = 2.5f;
    float spawnRate = 1;
    int enemyPerSpawn = 1;
    // Not reset on activation.
    float nextWave = 0;
    hw::EntityPool miniEnemies;
    bool canSpawn = false;
};

}  // namespace game
