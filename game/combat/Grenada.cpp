#include "game/combat/Grenada.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/Constants.h"
#include "game/core/Upgrades.h"

namespace game {

void Grenada::Describe(Fields& f) {
    f("rg2D", rg2D, Required());
    f("horizontalForce", horizontalForce, Range(-100, 100));
    f("verticalForce", verticalForce, Range(-100, 100));
    f("damage", damage, Range(0, 100000));
    UpgradeTable::Check(f.Context(), {"grenade"});
}

void Grenada::OnActivated() {
    // The engine steps physics before the first-frame hooks, so the launch point is
    // taken here, before the first impulse has moved the grenade.
    if (originalPos == kNoLaunchPoint) originalPos = GetEntity().GetTransform().Position();
    GetEntity().GetTransform().SetPosition(originalPos);
    currentBounce = 0;
    flying_ = true;
    if (!rg2D) return;
    // A body keeps its motion while switched off: a grenade that exploded on a
    // bounce would carry that bounce into the next throw, and throws would fly
    // ever further. Every throw starts from rest.
    rg2D->SetVelocity({0, 0});
    rg2D->SetAngularVelocity(0);
    rg2D->AddImpulse({horizontalForce, verticalForce});
    rg2D->AddAngularImpulse(-0.2f);
}

void Grenada::OnFirstFrame() {
    CheckUpgrade();
}

void Grenada::CheckUpgrade() {
    // Ground contacts before it explodes; 0 keeps the grenade's own.
    const int bounces = UpgradeTable::Of(GetWorld()).Line("grenade").Whole(GetWorld().Prefs(), "bounces");
    if (bounces) bounceNumber = bounces;
}

void Grenada::OnSensorContact(hw::Collider2D&) {
    Explode();
}

void Grenada::OnBodyContact(hw::Collider2D& other) {
    if (!other.GetEntity().CompareTag(Constants::tag_9)) return;
    if (++currentBounce >= bounceNumber) Explode();
}

void Grenada::Explode() {
    // Two contacts of one step may both arrive: the first one ends the throw.
    if (!flying_) return;
    flying_ = false;
    Hub(GetWorld()).EffectEvent(Events::EXPLODE, GetEntity().GetTransform().Position());
    GetEntity().SetActive(false);
}

void Grenada::OnDeactivated() {
    // The enemy body it hit switches it off in the same contact, and when the
    // body hears of the contact first this grenade never does: it still explodes.
    // Leaving the scene is no explosion.
    if (!flying_ || GetEntity().IsRemoved()) return;
    flying_ = false;
    Hub(GetWorld()).EffectEvent(Events::EXPLODE, GetEntity().GetTransform().Position());
}

}  // namespace game
