/*
 * Checks a sound file held in memory and reads its format and length from its headers, without
 * decoding a sample. ReadSoundInfo picks a parser by the end of the name: ParseWavInfo walks RIFF
 * chunks until it reaches the samples, ParseOggVorbisInfo walks the stream page by page to its
 * end. Both pass channels and rate through the same range check. Each parser fills a local result
 * and copies it to the caller's `info` only on success, so a failure leaves `info` as it was and
 * puts the reason in `error`. No state is kept between calls.
 */
#include "engine/audio/SoundFile.h"

#include <array>
#include <cstring>

namespace hw {

namespace {

// The readers build little-endian numbers byte by byte, so neither the alignment of `p` nor the
// byte order of the machine matters. The bytes 44 AC (hex) give 0xAC44, which is 44100. They check
// no bounds: the caller must know the bytes are there.
uint16_t Get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const unsigned char* p) {
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more shifted by
    // 24 would not fit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const unsigned char* p) {
    return static_cast<uint64_t>(Get32(p)) | static_cast<uint64_t>(Get32(p + 4)) << 32;
}
// Compares exactly four bytes, so the space in "fmt " counts. The caller must have four bytes to
// read at `p`.
bool Tag(const unsigned char* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// The ranges the mixer plays, the same for every kind of file.
bool CheckChannelsAndRate(int channels, int64_t rate, std::string& error) {
    if (channels < 1 || channels > 8) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 1000 || rate > 384000) {
        error = "unsupported sample rate " + std::to_string(rate) + " Hz";
        return false;
    }
    return true;
}

constexpr int kPcm = 1;
constexpr int kFloat = 3;
constexpr int kExtensible = 0xFFFE;

// Expects the real encoding in `format`, with an extensible header already resolved to its
// sub-format.
bool CheckFormat(const WavInfo& w, std::string& error) {
    int format = w.format;
    bool bitsOk = (format == kPcm && (w.bitsPerSample == 8 || w.bitsPerSample == 16 ||
                                      w.bitsPerSample == 24 || w.bitsPerSample == 32)) ||
                  (format == kFloat && (w.bitsPerSample == 32 || w.bitsPerSample == 64));
    // Tested before the sample size, since `bitsOk` is false for an unknown encoding too and the
    // message would then blame the bits.
    if (format != kPcm && format != kFloat) {
        error = "unsupported sample encoding " + std::to_string(format) +
                " (only integer PCM and float are played)";
        return false;
    }
    if (!bitsOk) {
        error = "unsupported sample size of " + std::to_string(w.bitsPerSample) + " bits";
        return false;
    }
    if (!CheckChannelsAndRate(w.channels, w.sampleRate, error)) return false;
    // Two channels of 16 bits must give 2 * 16 / 8 = 4 bytes a frame. The accepted sizes are all
    // whole bytes, so the division drops nothing, and a header that passes has a frame size above
    // zero for Frames() to divide by.
    if (w.blockAlign != w.channels * w.bitsPerSample / 8) {
        error = "the frame size " + std::to_string(w.blockAlign) + " does not match " +
                std::to_string(w.channels) + " channel(s) of " + std::to_string(w.bitsPerSample) +
                " bits";
        return false;
    }
    return true;
}

// --- Ogg pages (RFC 3533) and the Vorbis I identification header.
constexpr std::size_t kPageHeader = 27;
constexpr unsigned kContinued = 0x01, kFirst = 0x02, kLast = 0x04;
// A type byte, six bytes of "vorbis", version (4), channels (1), rate (4), three bit rates (12),
// block sizes (1) and the framing byte (1) add up to 30.
constexpr std::size_t kIdHeader = 30;
constexpr uint64_t kNoGranule = ~uint64_t{0};  // no packet ends on the page

constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        // The byte enters at the top and is shifted out bit by bit, with the polynomial mixed in
        // whenever a set bit leaves. For i = 1 the bit reaches the top after seven shifts and
        // leaves on the eighth, so t[1] is 0x04c11db7.
        for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        t[i] = r;
    }
    return t;
}();

// Takes the running value and returns the next, so a checksum can be computed over several pieces
// in turn. A new one starts at 0, and nothing is inverted at the end.
uint32_t Crc(uint32_t crc, const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ p[i]) & 0xff];
    return crc;
}

// `index` counts from 0, the name from 1.
std::string PageName(int index, uint64_t at) {
    return "page " + std::to_string(index + 1) + " (at byte " + std::to_string(at) + ")";
}

bool ReadIdHeader(const unsigned char* p, std::size_t size, OggVorbisInfo& info, int& longBlock,
                  std::string& error) {
    if (size < 7 || p[0] != 1 || std::memcmp(p + 1, "vorbis", 6) != 0) {
        error = "not an Ogg Vorbis file (the first packet is no Vorbis identification header)";
        return false;
    }
    // This exact size is what makes the fixed offsets below, up to p[29], readable.
    if (size != kIdHeader) {
        error = "the Vorbis identification header is " + std::to_string(size) +
                " bytes, not " + std::to_string(kIdHeader);
        return false;
    }
    if (uint32_t version = Get32(p + 7); version != 0) {
        error = "unsupported Vorbis version " + std::to_string(version);
        return false;
    }
    const int channels = p[11];
    const uint32_t rate = Get32(p + 12);
    if (!CheckChannelsAndRate(channels, rate, error)) return false;
    // One byte holds both block sizes as powers of two, the short one in the low half. 0xB8 gives
    // 2^8 = 256 and 2^11 = 2048.
    const int shortExp = p[28] & 0x0f, longExp = p[28] >> 4;
    if (shortExp < 6 || longExp > 13 || shortExp > longExp) {
        error = "the Vorbis block sizes 2^" + std::to_string(shortExp) + " and 2^" +
                std::to_string(longExp) + " are not valid";
        return false;
    }
    if ((p[29] & 1) == 0) {
        error = "the Vorbis identification header has no framing bit";
        return false;
    }
    info.channels = channels;
    // The range check has capped the rate at 384000, so it fits an int.
    info.sampleRate = static_cast<int>(rate);
    longBlock = 1 << longExp;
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
        // Held in 64 bits, so that adding a chunk size near 4 GB to an offset cannot wrap round
        // and slip past the end checks.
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
            // Only the 16 basic bytes or the full 40 of the extensible layout are used; a chunk of
            // 18 is read as 16. The copy stays inside the file because the whole chunk was just
            // found to be there.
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
            // An empty data chunk passes and gives zero frames.
            if (body + chunkSize > size) {
                error = "the data chunk is cut short (" + std::to_string(size - body) + " of " +
                        std::to_string(chunkSize) + " bytes)";
                return false;
            }
            w.dataOffset = body;
            w.dataBytes = chunkSize;
            info = w;
            return true;
        }
        // A chunk of 5 bytes whose body starts at 20 is followed by one at 26. A chunk of another
        // kind that claims to reach past the end just ends the loop, and the error is then the
        // missing chunk.
        at = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    error = haveFmt ? "no data chunk" : "no fmt chunk";
    return false;
}

uint32_t OggPageChecksum(std::string_view page) {
    return Crc(0, reinterpret_cast<const unsigned char*>(page.data()), page.size());
}

bool ParseOggVorbisInfo(std::string_view bytes, OggVorbisInfo& info, std::string& error) {
    const uint64_t size = bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (size < 4 || !Tag(data, "OggS")) {
        error = "not an Ogg file (no OggS page at the start)";
        return false;
    }
    OggVorbisInfo v;
    int longBlock = 0;
    uint32_t serial = 0, sequence = 0;
    uint64_t ended = 0;    // packets ended so far, the three headers among them
    uint64_t granule = 0;  // the last granule position seen
    uint64_t at = 0;
    int page = 0;
    bool last = false;
    while (at < size) {
        const unsigned char* p = data + at;
        const std::string where = PageName(page, at);
        if (last) {
            error = "the stream ended on page " + std::to_string(page) + " but " +
                    std::to_string(size - at) + " bytes follow it";
            return false;
        }
        // Written as a subtraction, which cannot go below zero because the loop runs only while
        // `at` is less than `size`. The later length checks build on this one in the same way.
        if (size - at < kPageHeader) {
            error = where + " is cut short in its header";
            return false;
        }
        if (!Tag(p, "OggS")) {
            error = where + " does not start with OggS: the file is damaged";
            return false;
        }
        if (p[4] != 0) {
            error = where + " has unknown Ogg version " + std::to_string(p[4]);
            return false;
        }
        const unsigned flags = p[5];
        const uint64_t pos = Get64(p + 6);
        const uint32_t pageSerial = Get32(p + 14), pageSequence = Get32(p + 18);
        const uint32_t sum = Get32(p + 22);
        const std::size_t segments = p[26];
        if (size - at - kPageHeader < segments) {
            error = where + " is cut short in its segment table";
            return false;
        }
        const unsigned char* lacing = p + kPageHeader;
        uint64_t body = 0;
        uint64_t packetsHere = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            // A packet is stored as segments of 255 bytes and ends with the first shorter one. A
            // packet of 600 bytes has the lacing values 255, 255, 90: 600 bytes of body and one
            // packet ended. One of exactly 255 bytes needs a closing 0.
            body += lacing[i];
            packetsHere += lacing[i] < 255;
        }
        const uint64_t head = kPageHeader + segments;
        if (size - at - head < body) {
            error = where + " is cut short (" + std::to_string(size - at - head) + " of " +
                    std::to_string(body) + " bytes)";
            return false;
        }
        // The page's own checksum sits in bytes 22 to 25 and counts as zero, so four zero bytes
        // stand in for it and the file's bytes stay untouched.
        uint32_t crc = Crc(0, p, 22);
        const unsigned char zero[4] = {0, 0, 0, 0};
        crc = Crc(crc, zero, 4);
        crc = Crc(crc, p + 26, static_cast<std::size_t>(head + body - 26));
        if (crc != sum) {
            error = where + ": the checksum does not match, the file is damaged";
            return false;
        }
        const bool first = page == 0;
        if (first != ((flags & kFirst) != 0)) {
            error = first ? where + " is not marked as the start of a stream"
                          : where + " starts a second stream (only one is played)";
            return false;
        }
        if (first) {
            serial = pageSerial;
            // The identification header is alone on the first page.
            if ((flags & kContinued) || packetsHere != 1 || segments == 0 ||
                lacing[segments - 1] == 255) {
                error = "not an Ogg Vorbis file (the first page holds no single header packet)";
                return false;
            }
            if (!ReadIdHeader(p + head, static_cast<std::size_t>(body), v, longBlock, error))
                return false;
        } else {
            if (pageSerial != serial) {
                error = where + " belongs to another stream (serial " +
                        std::to_string(pageSerial) + ", not " + std::to_string(serial) + ")";
                return false;
            }
            // The first page may carry any number; only the steps from there on are checked.
            if (pageSequence != sequence + 1) {
                error = where + " is number " + std::to_string(pageSequence) + " after " +
                        std::to_string(sequence) + ": pages are missing";
                return false;
            }
            // The comment header starts the second page.
            if (page == 1 && (body < 7 || (flags & kContinued) || p[head] != 3 ||
                              std::memcmp(p + head + 1, "vorbis", 6) != 0)) {
                error = where + " does not start with the Vorbis comment header";
                return false;
            }
        }
        // A packet spread over several pages is counted once, on the page where it ends.
        ended += packetsHere;
        // The "no packet ends" value has its top bit set too, so it must be ruled out before the
        // test for negative positions.
        if (pos != kNoGranule) {
            if (pos >= (uint64_t{1} << 63)) {
                error = where + " has a negative granule position";
                return false;
            }
            if (pos < granule) {
                error = where + " has granule position " + std::to_string(pos) +
                        ", before the previous page's " + std::to_string(granule);
                return false;
            }
            granule = pos;
        }
        last = (flags & kLast) != 0;
        if (last) {
            if (pos == kNoGranule) {
                error = where + ", the last, has no granule position: the length is unknown";
                return false;
            }
            // After the three headers, each packet decodes to half a long block at most.
            const uint64_t packets = ended > 3 ? ended - 3 : 0;
            // With long blocks of 2048 and 10 packets ended, 7 are audio and can hold 7 * 1024 =
            // 7168 samples at most. A larger position would promise a length the stream cannot
            // fill.
            if (pos > packets * static_cast<uint64_t>(longBlock / 2)) {
                error = where + ", the last, has granule position " + std::to_string(pos) +
                        ": more samples than its " + std::to_string(packets) +
                        " audio packets can hold";
                return false;
            }
        }
        sequence = pageSequence;
        // The checks above keep this sum within the file, and a page has at least its 27 header
        // bytes, so the walk moves forward every time and stops exactly at the end.
        at += head + body;
        ++page;
    }
    if (!last) {
        error = "the stream has no last page: the file is cut short after page " +
                std::to_string(page);
        return false;
    }
    v.frames = granule;
    v.pages = page;
    info = v;
    return true;
}

bool ReadSoundInfo(std::string_view name, std::string_view bytes, SoundInfo& info,
                   std::string& error) {
    SoundInfo s;
    // The match is case-sensitive: a name ending in ".OGG" or ".WAV" is refused.
    if (name.ends_with(".ogg")) {
        OggVorbisInfo v;
        if (!ParseOggVorbisInfo(bytes, v, error)) return false;
        s.kind = SoundInfo::Kind::OggVorbis;
        s.channels = v.channels;
        s.sampleRate = v.sampleRate;
        s.frames = v.frames;
    } else if (name.ends_with(".wav")) {
        WavInfo w;
        if (!ParseWavInfo(bytes, w, error)) return false;
        // `kind` keeps its default, Wav, here, just as `bitsPerSample` keeps its 0 in the Vorbis
        // branch.
        s.channels = w.channels;
        s.sampleRate = w.sampleRate;
        s.bitsPerSample = w.bitsPerSample;
        s.frames = w.Frames();
    } else {
        error = "a sound is a .ogg (Ogg Vorbis) or a .wav file";
        return false;
    }
    info = s;
    return true;
}

}  // namespace hw
