// A sound file loaded once per path. Only its header is read at load time (SoundFile.h):
// the silent backend needs nothing but the length, and the mixer decodes the samples
// itself the first time it plays the clip. On a host that writes its sounds after the
// game has started (a page fetches them after its first frame), a clip may come before
// its file does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/audio/SoundFile.h"

struct Mix_Chunk;

namespace hw {

class World;
template <class T>
struct AssetTraits;

// The largest sound file read: six minutes of 16-bit stereo at 44.1 kHz (the longest
// music the game ships is 166 KB of Ogg Vorbis, 1.3 MB as WAV).
constexpr uint64_t kMaxSoundFileBytes = 64ull << 20;

class AudioClip {
  public:
    // Where the clip's file stands.
    enum class State {
        Ready,    // read: its length is known and the mixer may decode it
        Pending,  // not there yet (the host writes it later): it plays nothing until it is
        Broken,   // it arrived damaged, which was logged once: it plays nothing
    };

    AudioClip(std::string path, std::filesystem::path file, const SoundInfo& info,
              std::string bytes = {})
        : path_(std::move(path)), file_(std::move(file)), info_(info), bytes_(std::move(bytes)) {}
    // A clip whose file is not there yet.
    explicit AudioClip(std::string path) : path_(std::move(path)), state_(State::Pending) {}
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The asset path it was loaded by ("sounds/coin.ogg").
    const std::string& Path() const { return path_; }
    // Where the file is on disk; empty while it is pending.
    const std::filesystem::path& File() const { return file_; }
    // Seconds of sound, from the header (0 until the file is read).
    float Length() const { return static_cast<float>(info_.Seconds()); }
    double LengthPrecise() const { return info_.Seconds(); }
    const SoundInfo& Info() const { return info_; }
    // The whole file as it was read, for the mixer to decode.
    const std::string& Bytes() const { return bytes_; }

    State GetState() const { return state_; }
    bool IsReady() const { return state_ == State::Ready; }
    // For a pending clip, looks once for its file (a stat in each asset folder) and reads it
    // when it is there; one that arrived damaged is named in the world's log once and stays
    // silent. Whether the clip is ready.
    bool Arrive(World& world);

  private:
    friend class AudioSystem;
    std::string path_;
    std::filesystem::path file_;
    SoundInfo info_;
    std::string bytes_;
    State state_ = State::Ready;
    // The mixer's decoded samples, made on first play and owned by the device
    // that made them (`chunkDevice_` tells which, so a stale one is never used).
    Mix_Chunk* chunk_ = nullptr;
    uint64_t chunkDevice_ = 0;
};

template <>
struct AssetTraits<AudioClip> {
    // Loads "sounds/<name>.ogg" (or .wav) once per path through the world's asset store. A
    // file that is not there is an error, unless the store expects it later
    // (AssetStore::ExpectLater): then the clip is pending.
    static AudioClip* Load(World& world, const std::string& path, std::string& error);
};

}  // namespace hw
