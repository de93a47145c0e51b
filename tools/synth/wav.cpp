#include "wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/audio/SoundFile.h"

namespace synth {

namespace {

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBits = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBits / 8;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

[[noreturn]] void bad(const std::filesystem::path& path, const std::string& what) {
    throw std::runtime_error(path.string() + ": " + what);
}

}  // namespace

std::int16_t toPcm16(float sample) {
    const double v = std::clamp(static_cast<double>(sample), -1.0, 1.0) * 32767.0;
    return static_cast<std::int16_t>(std::lround(v));
}

std::vector<std::int16_t> toPcm16(const Buffer& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    const float* in = samples.data();
    std::int16_t* out = pcm.data();
    for (std::size_t i = 0, n = samples.size(); i < n; ++i) out[i] = toPcm16(in[i]);
    return pcm;
}

std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& pcm) {
    const std::size_t dataBytes = pcm.size() * kBlockAlign;
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - kWavHeaderBytes)
        throw std::runtime_error("clip too long for a WAV file");
    std::vector<std::uint8_t> out;
    out.reserve(kWavHeaderBytes + dataBytes);
    putTag(out, "RIFF");
    put32(out, static_cast<std::uint32_t>(36 + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);  // size of the PCM format block
    put16(out, 1);   // integer PCM
    put16(out, kChannels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * kBlockAlign);
    put16(out, kBlockAlign);
    put16(out, kBits);
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(dataBytes));
    // Samples are stored little endian whatever the host is.
    out.resize(kWavHeaderBytes + dataBytes);
    std::uint8_t* data = out.data() + kWavHeaderBytes;
    for (std::size_t i = 0, n = pcm.size(); i < n; ++i) {
        const auto v = static_cast<std::uint16_t>(pcm[i]);
        data[2 * i] = static_cast<std::uint8_t>(v & 0xff);
        data[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return out;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) bad(path, "cannot open for writing");
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) bad(path, "write failed");
}

void verifyWavFile(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm) {
    const std::vector<std::uint8_t> expected = encodeWav(pcm);
    std::ifstream file(path, std::ios::binary);
    if (!file) bad(path, "cannot open to read back");
    const std::string in{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) bad(path, "read back failed");
    // Read as the game reads it.
    hw::WavInfo info;
    std::string why;
    if (!hw::ParseWavInfo(in, info, why)) bad(path, why);
    if (info.format != 1 || info.bitsPerSample != kBits) bad(path, "not 16-bit integer PCM");
    if (info.channels != kChannels) bad(path, "not mono");
    if (info.sampleRate != kSampleRate) bad(path, "wrong sample rate");
    if (info.Frames() != pcm.size()) bad(path, "holds " + std::to_string(info.Frames()) +
                                                   " samples, expected " +
                                                   std::to_string(pcm.size()));
    if (in.size() != expected.size()) bad(path, "file is " + std::to_string(in.size()) +
                                                    " bytes, expected " +
                                                    std::to_string(expected.size()));
    if (std::memcmp(in.data(), expected.data(), expected.size()) != 0)
        bad(path, "bytes differ from what was written");
}

}  // namespace synth
