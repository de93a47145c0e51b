// Plays every battle sound: the music, a few single sources and the source
// groups of sounds that overlap, honouring the player's sound setting.
#pragma once

#include <vector>

#include "engine/base/Random.h"

#include "game/core/Common.h"
#include "game/core/WorldService.h"

namespace hw {
class AudioClip;
class AudioSource;
}  // namespace hw

namespace game {

class SoundManager : public WorldService<SoundManager> {
public:
    using Group = std::vector<hw::AudioSource*>;
    void Describe(Fields& f) override;
    void OnFirstFrame() override;

    // Starts the source when sound is on.
    void PlayAudio(hw::AudioSource* source);
    // Plays the first idle source of one of the manager's own groups; a full group drops the sound.
    void PlayAudio(const Group& group);

    bool SoundTurnOn() const { return soundTurnOn_; }
    void SetSoundTurnOn(bool on) { soundTurnOn_ = on; }

    hw::AudioSource* mainAS = nullptr;
    hw::AudioSource* btnclickAS = nullptr;
    hw::AudioSource* winAS = nullptr;
    hw::AudioSource* loseAS = nullptr;
    Group coinAS;
    Group humanShoot;
    Group enemyShootBullet;
    Group enemyShootMissileAS;
    Group impactAS;
    Group explosionAS;
    Group enemyDieAS;
    std::vector<hw::AudioClip*> shootAudio;
    std::vector<hw::AudioClip*> impactAudio;
    std::vector<hw::AudioClip*> enemyDieAudio;

private:
    bool soundTurnOn_ = false;
    // Which clip of a list plays is the sound's own business. Drawn from the game's
    // random source, the battle would depend on the sound device: a source still
    // playing takes no number, and a real device finishes its sounds by the wall
    // clock, so a game played with sound would not replay without it.
    hw::Random clipPick_{11};
};

}  // namespace game
