// A sound file loaded once per path. Only the WAV header is read at load time:
// the silent backend needs nothing but the length, and the mixer decodes the
// samples itself the first time it plays the clip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace hw {

class World;
template <class T>
struct AssetTraits;

// What a WAV header says about its samples.
struct WavInfo {
    int format = 0;  // 1 integer PCM, 3 float (an extensible header gives its sub-format)
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    uint64_t dataBytes = 0;
    uint64_t Frames() const {
        return blockAlign > 0 ? dataBytes / static_cast<uint64_t>(blockAlign) : 0;
    }
    double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0;
    }
};

// Reads the RIFF/WAVE header of a file's bytes: the "fmt " chunk and the size of the
// "data" chunk. On failure returns false and says why in `error`.
bool ParseWavInfo(std::string_view bytes, WavInfo& info, std::string& error);

// The largest sound file read: six minutes of 16-bit stereo at 44.1 kHz (the longest
// music the game ships is 1.3 MB).
constexpr uint64_t kMaxSoundFileBytes = 64ull << 20;

class AudioClip {
  public:
    AudioClip(std::string path, std::filesystem::path file, const WavInfo& info,
              std::string bytes = {})
        : path_(std::move(path)), file_(std::move(file)), info_(info), bytes_(std::move(bytes)) {}
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The asset path it was loaded by ("sounds/coin.wav").
    const std::string& Path() const { return path_; }
    // Where the file is on disk.
    const std::filesystem::path& File() const { return file_; }
    // Seconds of sound, from the header.
    float Length() const { return static_cast<float>(info_.Seconds()); }
    double LengthPrecise() const { return info_.Seconds(); }
    const WavInfo& Info() const { return info_; }
    // The whole file as it was read, for the mixer to decode.
    const std::string& Bytes() const { return bytes_; }

  private:
    friend class AudioSystem;
    std::string path_;
    std::filesystem::path file_;
    WavInfo info_;
    std::string bytes_;
    // The mixer's decoded samples, made on first play and owned by the device
    // that made them (`chunkDevice_` tells which, so a stale one is never used).
    Mix_Chunk* chunk_ = nullptr;
    uint64_t chunkDevice_ = 0;
};

template <>
struct AssetTraits<AudioClip> {
    // Loads "sounds/<name>.wav" once per path through the world's asset store.
    static AudioClip* Load(World& world, const std::string& path, std::string& error);
};

}  // namespace hw
