// Owns the sound output of a world: the SDL_mixer device, or a silent stand-in
// that keeps the same rules on game time (a source plays for its clip's length),
// which is what headless runs, --mute and the tests use.
//
// Every AudioSource holds its own channel from its first enable until it is
// removed; freed channels are reused lowest first, so loading scene after scene
// never grows the channel table past the most sources alive at once.
//
// Create it after the world and destroy it before the world; sources still alive
// when it goes simply fall silent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"

namespace hw {

class World;
class AudioClip;
class AudioSource;
class AudioBackend;

class AudioSystem : public FrameSystem {
  public:
    // silent=false opens the audio device; when none opens (or another world holds
    // it) the system is silent and `note` gets one line for the log. With a null
    // `note` that line goes to the world's log instead.
    static std::unique_ptr<AudioSystem> Create(World& world, bool silent, std::string* note);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Decodes each clip's samples as the mixer would to play them, on a device of no sound
    // card opened for the while (so no world may hold the mixer meanwhile): one line, naming
    // the file, for each clip that cannot be decoded, or for the device if it cannot open.
    static std::vector<std::string> CheckDecoding(World& world,
                                                  const std::vector<const AudioClip*>& clips);

    bool IsSilent() const { return silent_; }
    // Channels held by sources now, and the size of the channel table.
    int ChannelsInUse() const { return inUse_; }
    int ChannelCapacity() const { return static_cast<int>(owners_.size()); }

    void Run(World& world) override;

    // The host has written sound files that clips were waiting for (a page, once its
    // fetches are done): each source whose looping sound was asked for while its clip was
    // pending starts it now. One-shot sounds asked for meanwhile stay unplayed; a late shot
    // is worse than none. Any clip picks up its file by itself at its next play as well.
    void SoundsArrived();

  private:
    friend class AudioSource;
    AudioSystem(World& world, std::unique_ptr<AudioBackend> backend, bool silent);

    int Acquire(AudioSource* source);
    void Release(int channel);
    void Play(int channel, AudioClip& clip, bool loop, float volume);
    void Stop(int channel);
    bool IsPlaying(int channel) const;
    void SetVolume(int channel, float volume);
    bool Owns(int channel) const {
        return channel >= 0 && static_cast<std::size_t>(channel) < owners_.size();
    }

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    bool silent_;
    bool paused_ = false;
    std::vector<AudioSource*> owners_;  // by channel; nullptr when free
    std::vector<char> waiting_;         // by channel: a loop asked for on a pending clip
    int inUse_ = 0;
    std::size_t firstFree_ = 0;  // no free channel below this
    // Last: the system is found only while everything above lives.
    ServiceSlot<AudioSystem> service_{world_, this};
};

}  // namespace hw
