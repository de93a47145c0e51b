// 16-bit mono PCM WAV files at the synth's sample rate: writing, and reading back to prove
// what landed on disk is what the game expects.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "dsp.hpp"

namespace synth {

inline constexpr std::size_t kWavHeaderBytes = 44;

// Rounds [-1, 1] to 16-bit; anything outside is clamped (the checks reject it earlier).
std::int16_t toPcm16(float sample);
std::vector<std::int16_t> toPcm16(const Buffer& samples);

// The complete file image: 44-byte RIFF header followed by little-endian samples.
std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& pcm);

// Writes the file; throws std::runtime_error when the file cannot be written.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Reads a file back and checks every header field and that the samples equal `pcm`;
// throws std::runtime_error naming the first mismatch.
void verifyWavFile(const std::filesystem::path& path, const std::vector<std::int16_t>& pcm);

}  // namespace synth
