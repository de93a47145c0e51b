// The gunner the player controls by touch: while a finger is on the field it
// aims the arm at the finger, shows a crosshair there, fires at the rate its
// upgrade allows and sends the coins under the finger to the collection point.
// It follows the finger that pressed the field, whatever other fingers press, and
// a tap too quick for any frame to see the finger down still aims once where it was.
#pragma once

#include "engine/input/Pointer.h"
#include "game/combat/Shootable.h"
#include "game/core/EventManager.h"

namespace hw {
class Animator;
class Camera;
class SpriteRenderer;
}  // namespace hw

namespace game {

class SoundManager;

class Player : public Shootable {
  public:
    static constexpr float kCoinPickRadius = 0.55f;

    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    bool TouchedOnScreen() const { return touchedOnScreen; }

    hw::SpriteRenderer* crosshairSpr = nullptr;
    Entity* armTransform = nullptr;

  protected:
    void HandleEventHandDownOnScreen();
    const char* UpgradeLineName() const override { return "gunner"; }
    std::string BulletPoolName() const override { return "Player bullet pool"; }

  private:
    void HandDown();
    void HandUp();
    void CheckUpgrade();
    void Disappear();

    hw::Camera* mainCamera = nullptr;
    bool touchedOnScreen = false;
    // The hand went down since the last frame, maybe up again already.
    bool touchedSinceFrame = false;
    hw::PointerId touchPointer = hw::kMousePointer;
};

}  // namespace game
