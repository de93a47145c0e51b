#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/World.h"

namespace hw {

// Where sound goes. Channels are indices the system has already reserved.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Grows the backend's channels to at least `count`.
    virtual void Reserve(int count) = 0;
    // `chunk` and `device` are the clip's decoded-sample slot (see AudioClip).
    virtual void Play(int channel, const AudioClip& clip, Mix_Chunk*& chunk, uint64_t& device,
                      bool loop, float volume) = 0;
    virtual void Stop(int channel) = 0;
    virtual bool IsPlaying(int channel) const = 0;
    virtual void SetVolume(int channel, float volume) = 0;
    virtual void SetPaused(bool /*paused*/) {}
};

namespace {

// Plays on game time: a sound lasts its clip's length of world.Clock() seconds.
class SilentBackend final : public AudioBackend {
  public:
    explicit SilentBackend(const World& world) : world_(world) {}
    void Reserve(int count) override {
        if (static_cast<std::size_t>(count) > ends_.size())
            ends_.resize(static_cast<std::size_t>(count), kStopped);
    }
    void Play(int channel, const AudioClip& clip, Mix_Chunk*&, uint64_t&, bool loop,
              float) override {
        ends_[static_cast<std::size_t>(channel)] =
            loop ? std::numeric_limits<double>::infinity()
                 : world_.Clock().NowPrecise() + clip.LengthPrecise();
    }
    void Stop(int channel) override { ends_[static_cast<std::size_t>(channel)] = kStopped; }
    bool IsPlaying(int channel) const override {
        return world_.Clock().NowPrecise() < ends_[static_cast<std::size_t>(channel)];
    }
    void SetVolume(int, float) override {}

  private:
    static constexpr double kStopped = -std::numeric_limits<double>::infinity();
    const World& world_;
    std::vector<double> ends_;  // game time each channel falls quiet
};

// SDL_mixer is one device per process: only one world at a time may hold it.
bool gMixerOpen = false;
uint64_t gMixerDevices = 0;  // counts openings, so a clip's chunk names the one that made it

int ToMixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

class MixerBackend final : public AudioBackend {
  public:
    static std::unique_ptr<MixerBackend> Open(World& world, std::string& why) {
        if (gMixerOpen) {
            why = "the device is already used by another world";
            return nullptr;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return nullptr;
        }
        // The game's sounds are 22050 Hz; some devices only take 44100.
        if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0 &&
            Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        gMixerOpen = true;
        return std::unique_ptr<MixerBackend>(new MixerBackend(world, ++gMixerDevices));
    }
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& [file, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gMixerOpen = false;
    }
    void Reserve(int count) override {
        if (count <= channels_) return;
        // Grow in steps: reallocating the mixer's table stops the audio thread.
        int want = channels_ < 16 ? 16 : channels_;
        while (want < count) want *= 2;
        channels_ = Mix_AllocateChannels(want);
    }
    void Play(int channel, const AudioClip& clip, Mix_Chunk*& chunk, uint64_t& device, bool loop,
              float volume) override {
        if (channel >= channels_) return;
        if (device != id_) {
            chunk = Decode(clip);
            device = id_;
        }
        if (!chunk) return;
        Mix_Volume(channel, ToMixVolume(volume));
        Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    }
    void Stop(int channel) override {
        if (channel < channels_) Mix_HaltChannel(channel);
    }
    bool IsPlaying(int channel) const override {
        return channel < channels_ && Mix_Playing(channel) != 0;
    }
    void SetVolume(int channel, float volume) override {
        if (channel < channels_) Mix_Volume(channel, ToMixVolume(volume));
    }
    void SetPaused(bool paused) override {
        if (paused)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }

  private:
    MixerBackend(World& world, uint64_t id) : world_(world), id_(id) {
        channels_ = Mix_AllocateChannels(16);
    }
    // Decodes a file once per device; a file that fails is reported once.
    Mix_Chunk* Decode(const AudioClip& clip) {
        std::string key = clip.File().string();
        auto it = chunks_.find(key);
        if (it != chunks_.end()) return it->second;
        // Decoded from the bytes the clip was read as, never from the file again.
        const std::string& bytes = clip.Bytes();
        Mix_Chunk* chunk = Mix_LoadWAV_RW(
            SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (!chunk)
            world_.GetLog().Error("cannot play sound " + clip.Path() + ": " + Mix_GetError());
        chunks_.emplace(std::move(key), chunk);
        return chunk;
    }

    World& world_;
    uint64_t id_;
    int channels_ = 0;
    std::map<std::string, Mix_Chunk*> chunks_;  // by file; nullptr for files that failed
};

}  // namespace

std::vector<std::string> AudioSystem::CheckDecoding(World& world,
                                                     const std::vector<const AudioClip*>& clips) {
    std::vector<std::string> problems;
    if (clips.empty()) return problems;
    if (gMixerOpen) return {"the sounds cannot be decoded: the mixer is in use"};
    // SDL's dummy driver plays nothing and needs no sound card; the environment's choice
    // is set aside only for the while.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool open = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!open || Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
        problems.push_back(std::string("the sounds cannot be decoded: no audio device opens (") +
                           SDL_GetError() + ")");
        if (open) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return problems;
    }
    for (const AudioClip* clip : clips) {
        if (!clip->IsReady()) continue;
        const std::string& bytes = clip->Bytes();
        Mix_Chunk* chunk = Mix_LoadWAV_RW(
            SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (chunk)
            Mix_FreeChunk(chunk);
        else
            problems.push_back("sound " + world.Assets().Display(clip->Path()) +
                               " cannot be decoded: " + Mix_GetError());
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return problems;
}

std::unique_ptr<AudioSystem> AudioSystem::Create(World& world, bool silent, std::string* note) {
    std::unique_ptr<AudioBackend> backend;
    bool isSilent = true;
    if (!silent) {
        std::string why;
        backend = MixerBackend::Open(world, why);
        if (backend) {
            isSilent = false;
        } else {
            std::string line = "no audio device: sound is off (" + why + ")";
            if (note)
                *note = line;
            else
                world.GetLog().Warning(line);
        }
    }
    if (!backend) backend = std::make_unique<SilentBackend>(world);
    return std::unique_ptr<AudioSystem>(new AudioSystem(world, std::move(backend), isSilent));
}

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend, bool silent)
    : FrameSystem(world, FramePhase::Sound),
      world_(world),
      backend_(std::move(backend)),
      silent_(silent) {
    owners_.reserve(64);
    waiting_.reserve(64);
    backend_->Reserve(64);
}

AudioSystem::~AudioSystem() {
    for (AudioSource* s : owners_)
        if (s) {
            s->system_ = nullptr;
            s->channel_ = -1;
        }
}

void AudioSystem::Run(World& world) {
    // Game time standing still holds every sound where it is, as the silent
    // backend does by its nature.
    bool pause = world.Clock().TimeScale() == 0;
    if (pause != paused_) {
        paused_ = pause;
        backend_->SetPaused(pause);
    }
}

int AudioSystem::Acquire(AudioSource* source) {
    std::size_t i = firstFree_;
    while (i < owners_.size() && owners_[i]) ++i;
    if (i == owners_.size()) {
        owners_.push_back(nullptr);
        waiting_.push_back(false);
        backend_->Reserve(static_cast<int>(owners_.size()));
    }
    owners_[i] = source;
    firstFree_ = i + 1;
    ++inUse_;
    backend_->Stop(static_cast<int>(i));
    return static_cast<int>(i);
}

void AudioSystem::Release(int channel) {
    if (!Owns(channel) || !owners_[static_cast<std::size_t>(channel)]) return;
    Stop(channel);
    owners_[static_cast<std::size_t>(channel)] = nullptr;
    --inUse_;
    if (static_cast<std::size_t>(channel) < firstFree_)
        firstFree_ = static_cast<std::size_t>(channel);
}

void AudioSystem::Play(int channel, AudioClip& clip, bool loop, float volume) {
    if (!Owns(channel)) return;
    const auto c = static_cast<std::size_t>(channel);
    if (!clip.Arrive(world_)) {
        waiting_[c] = loop && clip.GetState() == AudioClip::State::Pending;
        return;
    }
    waiting_[c] = false;
    backend_->Play(channel, clip, clip.chunk_, clip.chunkDevice_, loop, volume);
}

void AudioSystem::Stop(int channel) {
    if (!Owns(channel)) return;
    waiting_[static_cast<std::size_t>(channel)] = false;
    backend_->Stop(channel);
}

void AudioSystem::SoundsArrived() {
    for (std::size_t c = 0; c < owners_.size(); ++c) {
        if (!waiting_[c]) continue;
        AudioSource* source = owners_[c];
        AudioClip* clip = source ? source->Clip() : nullptr;
        if (!clip || clip->GetState() == AudioClip::State::Broken) {
            waiting_[c] = false;
            continue;
        }
        if (clip->Arrive(world_)) source->Play();
    }
}

bool AudioSystem::IsPlaying(int channel) const {
    return Owns(channel) && backend_->IsPlaying(channel);
}

void AudioSystem::SetVolume(int channel, float volume) {
    if (Owns(channel)) backend_->SetVolume(channel, volume);
}

}  // namespace hw
