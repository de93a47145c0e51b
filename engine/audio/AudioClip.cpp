#include "engine/audio/AudioClip.h"

#include <array>
#include <cstring>

#include "engine/data/AssetStore.h"
#include "engine/data/Files.h"
#include "engine/scene/World.h"

namespace hw {

namespace {

uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
bool Tag(const unsigned char* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

constexpr int kPcm = 1;
constexpr int kFloat = 3;
constexpr int kExtensible = 0xFFFE;

bool CheckFormat(const WavInfo& w, std::string& error) {
    int format = w.format;
    bool bitsOk = (format == kPcm && (w.bitsPerSample == 8 || w.bitsPerSample == 16 ||
                                      w.bitsPerSample == 24 || w.bitsPerSample == 32)) ||
                  (format == kFloat && (w.bitsPerSample == 32 || w.bitsPerSample == 64));
    if (format != kPcm && format != kFloat) {
        error = "unsupported sample encoding " + std::to_string(format) +
                " (only integer PCM and float are played)";
        return false;
    }
    if (!bitsOk) {
        error = "unsupported sample size of " + std::to_string(w.bitsPerSample) + " bits";
        return false;
    }
    if (w.channels < 1 || w.channels > 8) {
        error = "unsupported channel count " + std::to_string(w.channels);
        return false;
    }
    if (w.sampleRate < 1000 || w.sampleRate > 384000) {
        error = "unsupported sample rate " + std::to_string(w.sampleRate) + " Hz";
        return false;
    }
    if (w.blockAlign != w.channels * w.bitsPerSample / 8) {
        error = "the frame size " + std::to_string(w.blockAlign) + " does not match " +
                std::to_string(w.channels) + " channel(s) of " + std::to_string(w.bitsPerSample) +
                " bits";
        return false;
    }
    return true;
}

}  // namespace

bool ParseWavInfo(std::string_view bytes, WavInfo& info, std::string& error) {
    const uint64_t size = bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (size < 12 || !Tag(data, "RIFF") || !Tag(data + 8, "WAVE")) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    WavInfo w;
    bool haveFmt = false;
    uint64_t at = 12;
    // Walk the chunks: "fmt " must come before "data", as the mixer's loader expects.
    while (at + 8 <= size) {
        const unsigned char* head = data + at;
        uint64_t chunkSize = Get32(head + 4);
        uint64_t body = at + 8;
        if (Tag(head, "fmt ")) {
            std::array<unsigned char, 40> fmt{};
            if (chunkSize < 16) {
                error = "the fmt chunk is too short";
                return false;
            }
            if (body + chunkSize > size) {
                error = "the fmt chunk is cut short";
                return false;
            }
            std::size_t want = chunkSize >= 40 ? 40 : 16;
            std::memcpy(fmt.data(), data + body, want);
            w.format = Get16(fmt.data());
            w.channels = Get16(fmt.data() + 2);
            w.sampleRate = static_cast<int>(Get32(fmt.data() + 4) & 0x7fffffff);
            w.blockAlign = Get16(fmt.data() + 12);
            w.bitsPerSample = Get16(fmt.data() + 14);
            // The extensible layout names the real encoding in its sub-format.
            if (w.format == kExtensible) w.format = want == 40 ? Get16(fmt.data() + 24) : 0;
            if (!CheckFormat(w, error)) return false;
            haveFmt = true;
        } else if (Tag(head, "data")) {
            if (!haveFmt) {
                error = "the data chunk comes before the fmt chunk";
                return false;
            }
            if (body + chunkSize > size) {
                error = "the data chunk is cut short (" + std::to_string(size - body) + " of " +
                        std::to_string(chunkSize) + " bytes)";
                return false;
            }
            w.dataBytes = chunkSize;
            info = w;
            return true;
        }
        at = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    error = haveFmt ? "no data chunk" : "no fmt chunk";
    return false;
}

AudioClip* AssetTraits<AudioClip>::Load(World& world, const std::string& path, std::string& error) {
    AssetStore& store = world.Assets();
    if (AudioClip* cached = store.Find<AudioClip>(path)) return cached;
    auto file = store.Resolve(path);
    if (!file) {
        error = "sound '" + path + "' is not in the asset folders";
        return nullptr;
    }
    WavInfo info;
    std::string bytes, why;
    if (!ReadWholeFile(*file, kMaxSoundFileBytes, bytes, why) || !ParseWavInfo(bytes, info, why)) {
        error = "cannot load sound " + store.Display(path) + ": " + why;
        return nullptr;
    }
    return store.Put(path, std::make_unique<AudioClip>(path, *file, info, std::move(bytes)));
}

}  // namespace hw
