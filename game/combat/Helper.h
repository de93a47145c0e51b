// The helper gunner: an ally that stands in front of the wall and fires on its
// own at the earliest enemy that has come into its vision area and is not yet
// dead. Enemies announce their arrival and their death through the event hub;
// the helper never looks for them itself.
#pragma once

#include <cstdint>
#include <vector>

#include "game/combat/Shootable.h"
#include "game/core/EventManager.h"

namespace hw {
class Animator;
}

namespace game {

class SoundManager;

class Helper : public Shootable {
  public:
    Helper();
    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    const std::vector<Entity*>& EnemiesInVision() const { return enemiesInVision; }

    Entity* armTransform = nullptr;

  protected:
    const char* UpgradeLineName() const override { return "helper"; }
    std::string BulletPoolName() const override { return "Helper bullet pool"; }

  private:
    void DetectEnemy(Entity* enemy);
    void EnemyOutOfVision(Entity* enemy);
    void ShootEnemies();
    void Disappear();
    void CheckUpgrade();

    // In order of announcement; kept across a deactivation.
    std::vector<Entity*> enemiesInVision;
};

}  // namespace game
