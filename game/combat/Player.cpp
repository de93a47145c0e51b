#include "game/combat/Player.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/combat/SingleCoin.h"
#include "game/core/Constants.h"
#include "game/core/SoundManager.h"

namespace game {

void Player::Describe(Fields& f) {
    Shootable::Describe(f);
    f("crosshairSpr", crosshairSpr, Required());
    f("armTransform", armTransform, Required());
    f("armAnim", armAnim, Required());
}

void Player::OnActivated() {
    Subscribe(Hub(GetWorld()).OnHandDown, Bind<&Player::HandDown>(this));
    Subscribe(Hub(GetWorld()).OnHandUp, Bind<&Player::HandUp>(this));
    Subscribe(Hub(GetWorld()).OnLoseLevel, Bind<&Player::Disappear>(this));
}

void Player::OnFirstFrame() {
    Shootable::OnFirstFrame();
    mainCamera = GetWorld().Get<hw::Camera>();
    CheckUpgrade();
}

void Player::CheckUpgrade() {
    ApplyUpgrade(Upgrade());
}

void Player::OnFrame() {
    if (touchedOnScreen || touchedSinceFrame) HandleEventHandDownOnScreen();
    touchedSinceFrame = false;
}

void Player::HandDown() {
    if (crosshairSpr) crosshairSpr->SetEnabled(true);
    touchedOnScreen = true;
    touchedSinceFrame = true;
    // Raised while the field takes a press: the pointer being handed over is the one
    // that holds the field.
    if (auto* input = GetWorld().Get<hw::Input>()) touchPointer = input->HandlingPointer();
}

void Player::HandUp() {
    if (crosshairSpr) crosshairSpr->SetEnabled(false);
    touchedOnScreen = false;
}

void Player::HandleEventHandDownOnScreen() {
    auto* input = GetWorld().Get<hw::Input>();
    if (!mainCamera) mainCamera = GetWorld().Get<hw::Camera>();
    if (!input || !mainCamera) return;
    const Vec2 screen = input->Position(touchPointer);
    Vec3 p = mainCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
    p.z = 0;

    if (crosshairSpr) crosshairSpr->GetEntity().GetTransform().SetPosition(p);

    if (armTransform) {
        const Vec3 d = p - armTransform->GetTransform().Position();
        armTransform->GetTransform().SetRotation(std::atan2(d.y, d.x) * 57.29578f);
    }

    FireWhenReady(&SoundManager::humanShoot);

    if (auto* physics = GetWorld().Get<hw::Physics>()) {
        hw::Collider2D* hit = physics->OverlapCircle({p.x, p.y}, kCoinPickRadius);
        if (hit && hit->GetEntity().CompareTag(Constants::tag_5)) {
            if (auto* coin = hit->GetEntity().GetBehaviour<SingleCoin>()) coin->PrepareToMove();
            if (soundManager) soundManager->PlayAudio(soundManager->coinAS);
        }
    }
}

void Player::Disappear() {
    GetEntity().SetActive(false);
}

}  // namespace game
