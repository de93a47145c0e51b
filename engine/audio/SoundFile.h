// What the game reads of a sound file before it plays it: a WAV file's header, or an Ogg
// Vorbis stream's identification header and the sample position of its last page. The
// silent backend needs nothing but the length, which both give to the sample; the mixer
// decodes the samples themselves. Nothing here needs more than the standard library, so
// the build's own tools read what they wrote with the same code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

// What a WAV header says about its samples.
struct WavInfo {
    int format = 0;  // 1 integer PCM, 3 float (an extensible header gives its sub-format)
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    uint64_t dataOffset = 0;  // where the samples start in the file
    uint64_t dataBytes = 0;
    uint64_t Frames() const {
        return blockAlign > 0 ? dataBytes / static_cast<uint64_t>(blockAlign) : 0;
    }
};

// Reads the RIFF/WAVE header of a file's bytes: the "fmt " chunk and the size of the
// "data" chunk. On failure returns false and says why in `error`.
bool ParseWavInfo(std::string_view bytes, WavInfo& info, std::string& error);

// What an Ogg Vorbis file says about its stream.
struct OggVorbisInfo {
    int channels = 0;
    int sampleRate = 0;
    // The last page's granule position: the samples per channel the stream decodes to,
    // once the decoder has cut the last block to it (streams the game plays start at 0).
    uint64_t frames = 0;
    int pages = 0;
};

// Walks every page of an Ogg file that holds one Vorbis stream, checking each page's
// header, length, checksum and sequence; reads the identification header and the length.
// On failure returns false and says why in `error` (which page, what is wrong).
bool ParseOggVorbisInfo(std::string_view bytes, OggVorbisInfo& info, std::string& error);

// The checksum an Ogg page carries, computed over `page` as it is (its own checksum field
// must be zero while it is computed).
uint32_t OggPageChecksum(std::string_view page);

// What the game keeps of any sound file.
struct SoundInfo {
    enum class Kind { Wav, OggVorbis } kind = Kind::Wav;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;  // of a WAV file's samples; 0 for Vorbis, which stores none
    uint64_t frames = 0;
    double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0;
    }
};

// Reads a sound file's header by the kind its name ends in: ".ogg" is Ogg Vorbis, ".wav"
// is WAV. On failure returns false and says why in `error`.
bool ReadSoundInfo(std::string_view name, std::string_view bytes, SoundInfo& info,
                   std::string& error);

}  // namespace hw
