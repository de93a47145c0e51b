#include "game/core/SoundManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/Constants.h"

namespace game {

void SoundManager::Describe(Fields& f) {
    f("mainAS", mainAS, Required());
    f("btnclickAS", btnclickAS, Required());
    f("winAS", winAS, Required());
    f("loseAS", loseAS, Required());
    f("coinAS", coinAS, Required());
    f("humanShoot", humanShoot, Required());
    f("enemyShootBullet", enemyShootBullet, Required());
    f("enemyShootMissileAS", enemyShootMissileAS, Required());
    f("impactAS", impactAS, Required());
    f("explosionAS", explosionAS, Required());
    f("enemyDieAS", enemyDieAS, Required());
    f("shootAudio", shootAudio, Required());
    f("impactAudio", impactAudio, Required());
    f("enemyDieAudio", enemyDieAudio, Required());
}

void SoundManager::OnFirstFrame() {
    soundTurnOn_ = GetWorld().Prefs().GetInt(Constants::SOUND, 1) == 1;
    if (soundTurnOn_ && mainAS) mainAS->Play();
}

void SoundManager::PlayAudio(hw::AudioSource* source) {
    if (soundTurnOn_ && source) source->Play();
}

void SoundManager::PlayAudio(const Group& group) {
    if (!soundTurnOn_) return;
    // Only the manager's own groups play, identified as objects, in this order;
    // three of them draw a clip from their list first.
    struct Known {
        const Group* group;
        const std::vector<hw::AudioClip*>* clips;
    };
    const Known known[] = {{&enemyDieAS, &enemyDieAudio}, {&impactAS, &impactAudio}, {&explosionAS, nullptr},
                           {&enemyShootBullet, nullptr},  {&humanShoot, &shootAudio}, {&enemyShootMissileAS, nullptr},
                           {&coinAS, nullptr}};
    for (const Known& k : known) {
        if (k.group != &group) continue;
        for (hw::AudioSource* s : group) {
            if (!s || s->IsPlaying()) continue;
            if (k.clips && !k.clips->empty()) {
                int i = clipPick_.Range(0, static_cast<int>(k.clips->size()));
                s->SetClip((*k.clips)[static_cast<std::size_t>(i)]);
            }
            s->Play();
            return;
        }
        return;  // every source busy: the sound is dropped
    }
}

}  // namespace game
