#include "wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>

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

std::uint32_t get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) | static_cast<std::uint32_t>(in[at + 1]) << 8 |
           static_cast<std::uint32_t>(in[at + 2]) << 16 |
           static_cast<std::uint32_t>(in[at + 3]) << 24;
}

std::uint16_t get16(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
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
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0) bad(path, "cannot tell its size");
    std::vector<std::uint8_t> in(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(in.data()), static_cast<std::streamsize>(in.size()));
    if (!file) bad(path, "read back failed");
    const std::size_t dataBytes = pcm.size() * kBlockAlign;
    if (in.size() != kWavHeaderBytes + dataBytes)
        bad(path, "file is " + std::to_string(in.size()) + " bytes, expected " +
                      std::to_string(kWavHeaderBytes + dataBytes));
    auto tagIs = [&](std::size_t at, const char* tag) {
        return std::equal(tag, tag + 4, in.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (!tagIs(0, "RIFF") || !tagIs(8, "WAVE") || !tagIs(12, "fmt ") || !tagIs(36, "data"))
        bad(path, "chunk tags are wrong");
    if (get32(in, 4) != 36 + dataBytes) bad(path, "RIFF size is wrong");
    if (get32(in, 16) != 16 || get16(in, 20) != 1) bad(path, "not a plain PCM format block");
    if (get16(in, 22) != kChannels) bad(path, "not mono");
    if (get32(in, 24) != kSampleRate) bad(path, "wrong sample rate");
    if (get32(in, 28) != kSampleRate * kBlockAlign || get16(in, 32) != kBlockAlign)
        bad(path, "byte rate or block align is wrong");
    if (get16(in, 34) != kBits) bad(path, "not 16-bit");
    if (get32(in, 40) != dataBytes) bad(path, "data size is wrong");
    if (std::memcmp(in.data() + kWavHeaderBytes, expected.data() + kWavHeaderBytes, dataBytes) != 0)
        bad(path, "samples differ from what was written");
}

}  // namespace synth
