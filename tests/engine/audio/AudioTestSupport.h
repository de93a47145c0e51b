// WAV files written on the spot, Ogg files taken apart page by page, and a world with the
// silent audio system, for the audio tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundFile.h"
#include "engine/data/AssetStore.h"
#include "engine/scene/World.h"
#include "tests/support/FreshDir.h"

namespace hw::test {

// --- Building WAV bytes piece by piece, so broken files are as easy as good ones.
inline std::string U16(uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}
inline std::string U32(uint32_t v) {
    return U16(v & 0xffff) + U16(v >> 16);
}
inline std::string Chunk(const char* id, const std::string& body) {
    std::string c = std::string(id, 4) + U32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() & 1) c += '\0';
    return c;
}
inline std::string FmtBody(int format, int channels, int rate, int bits, int blockAlign = -1) {
    if (blockAlign < 0) blockAlign = channels * bits / 8;
    return U16(static_cast<uint32_t>(format)) + U16(static_cast<uint32_t>(channels)) +
           U32(static_cast<uint32_t>(rate)) + U32(static_cast<uint32_t>(rate * blockAlign)) +
           U16(static_cast<uint32_t>(blockAlign)) + U16(static_cast<uint32_t>(bits));
}
inline std::string Riff(const std::string& chunks) {
    return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}
// A playable file of silence: `frames` frames of `channels` x `bits`.
inline std::string Wav(int rate, int frames, int channels = 1, int bits = 16) {
    std::string data(static_cast<std::size_t>(frames * channels * bits / 8), '\0');
    return Riff(Chunk("fmt ", FmtBody(1, channels, rate, bits)) + Chunk("data", data));
}

// --- Ogg files: the build's own sounds, split into pages to be damaged one field at a time.
// A whole file's bytes, read from disk.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// One of the sounds this build encoded ("lose.ogg").
inline std::string GeneratedSound(const std::string& name) {
    return ReadFile(std::filesystem::path(HW_GENERATED_ASSETS) / "sounds" / name);
}
// The pages of a well-formed Ogg file, each whole.
inline std::vector<std::string> OggPages(const std::string& file) {
    std::vector<std::string> pages;
    std::size_t at = 0;
    while (at + 27 <= file.size()) {
        const std::size_t segments = static_cast<unsigned char>(file[at + 26]);
        std::size_t size = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(file[at + 27 + i]);
        pages.push_back(file.substr(at, size));
        at += size;
    }
    return pages;
}
inline std::string Joined(const std::vector<std::string>& pages) {
    std::string out;
    for (const std::string& p : pages) out += p;
    return out;
}
inline void Put32(std::string& bytes, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// A page given its right checksum again after an edit, so that only the edit is wrong.
inline void Reseal(std::string& page) {
    Put32(page, 22, 0);
    Put32(page, 22, OggPageChecksum(page));
}
inline void SetGranule(std::string& page, uint64_t granule) {
    Put32(page, 6, static_cast<uint32_t>(granule));
    Put32(page, 10, static_cast<uint32_t>(granule >> 32));
    Reseal(page);
}
inline uint64_t Granule(const std::string& page) {
    uint64_t g = 0;
    for (int i = 7; i >= 0; --i) g = g << 8 | static_cast<unsigned char>(page[6 + static_cast<std::size_t>(i)]);
    return g;
}

class TempDir {
  public:
    TempDir() {
        dir_ = test::FreshTempDir("hw-audio");
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    void Write(const std::string& rel, const std::string& bytes) const {
        auto p = dir_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    const std::filesystem::path& Dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

// A world over a temp asset folder with the silent audio system.
struct AudioWorld {
    TempDir files;
    AssetStore assets{{files.Dir()}};
    World world{assets};
    std::unique_ptr<AudioSystem> audio;
    explicit AudioWorld(bool withAudio = true) {
        world.GetLog().SetEcho(false);
        RegisterAudioComponents();
        if (withAudio) audio = AudioSystem::Create(world, true, nullptr);
    }
    ~AudioWorld() { world.UnloadScene(); }
    static constexpr float kDt = 1.0f / 60;
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(kDt);
    }
    AudioClip* Clip(const std::string& rel, const std::string& bytes) {
        files.Write(rel, bytes);
        std::string error;
        return AssetTraits<AudioClip>::Load(world, rel, error);
    }
    // A live, active entity with one source, built the way the loader builds one.
    AudioSource* Source(const char* name, AudioClip* clip, bool active = true) {
        Entity* e = world.NewEntity(name);
        e->SetActive(active);
        auto& s = e->Add<AudioSource>();
        s.SetClip(clip);
        world.MakeLiveAll({e});
        return &s;
    }
    // Steps until the source falls quiet; returns the game time that took, or
    // nothing if it still plays after `limit` seconds.
    std::optional<double> PlaysFor(const AudioSource& s, double limit = 30) {
        double start = world.Clock().NowPrecise();
        while (s.IsPlaying()) {
            if (world.Clock().NowPrecise() - start > limit) return std::nullopt;
            Step();
        }
        return world.Clock().NowPrecise() - start;
    }
};

}  // namespace hw::test
