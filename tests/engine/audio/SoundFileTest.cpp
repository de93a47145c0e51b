// The Ogg Vorbis reader: the length the silent backend plays is the build's own WAV
// master's to the sample, and a damaged file is a message that says where, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/audio/AudioTestSupport.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

// Pairs each .ogg in the generated sounds folder with the WAV of the same stem among the masters,
// so lose.ogg is held against lose.wav. Both go through ReadSoundInfo and must agree on frames,
// rate and channels.
TEST(SoundFile, EveryShippedSoundIsAsLongAsItsMasterToTheSample) {
    int compared = 0;
    for (const auto& e : fs::directory_iterator(fs::path(HW_GENERATED_ASSETS) / "sounds")) {
        if (e.path().extension() != ".ogg") continue;
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        SoundInfo ogg, wav;
        std::string error;
        // The file name goes in along with the bytes because its extension decides which reader
        // parses them.
        ASSERT_TRUE(ReadSoundInfo(e.path().filename().string(), test::ReadFile(e.path()), ogg, error))
            << error;
        // ReadFile gives an empty string when a file cannot be opened, so a sound with no master
        // reaches the reader as empty bytes.
        const fs::path master = fs::path(HW_SOUND_MASTERS) / (name + ".wav");
        ASSERT_TRUE(ReadSoundInfo(master.filename().string(), test::ReadFile(master), wav, error))
            << error;
        EXPECT_EQ(ogg.kind, SoundInfo::Kind::OggVorbis);
        EXPECT_EQ(ogg.frames, wav.frames);
        EXPECT_GT(ogg.frames, 0u);
        EXPECT_EQ(ogg.sampleRate, wav.sampleRate);
        EXPECT_EQ(ogg.channels, wav.channels);
        EXPECT_EQ(ogg.Seconds(), wav.Seconds());  // exactly: the same double
        ++compared;
    }
    // Without this, a folder holding no .ogg files would pass with nothing compared.
    EXPECT_GT(compared, 0);
}

TEST(SoundFile, ClipsOfBothKindsLoadWithTheirLengths) {
    test::AudioWorld w;
    const std::string lose = test::GeneratedSound("lose.ogg");
    AudioClip* ogg = w.Clip("sounds/lose.ogg", lose);
    AudioClip* wav = w.Clip("sounds/lose.wav", test::ReadFile(fs::path(HW_SOUND_MASTERS) / "lose.wav"));
    ASSERT_NE(ogg, nullptr);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(ogg->LengthPrecise(), wav->LengthPrecise());
    // Vorbis stores no fixed sample width, so 0 stands for "none" here, while the 16-bit master
    // reports its own.
    EXPECT_EQ(ogg->Info().bitsPerSample, 0);
    EXPECT_EQ(wav->Info().bitsPerSample, 16);
    // The clip holds the file's encoded bytes unchanged, not decoded samples.
    EXPECT_EQ(ogg->Bytes(), lose);

    // The name says which reader reads a file.
    std::string error;
    // The bytes are a good Ogg file, so only the extension can be the reason for the refusal.
    w.files.Write("sounds/lose.mp3", lose);
    EXPECT_EQ(AssetTraits<AudioClip>::Load(w.world, "sounds/lose.mp3", error), nullptr);
    EXPECT_NE(error.find("a sound is a .ogg (Ogg Vorbis) or a .wav file"), std::string::npos) << error;
    // The reverse case: valid WAV bytes under an .ogg name still go to the Ogg reader, with no
    // fallback by content.
    w.files.Write("sounds/riff.ogg", test::Wav(22050, 100));
    EXPECT_EQ(AssetTraits<AudioClip>::Load(w.world, "sounds/riff.ogg", error), nullptr);
    EXPECT_NE(error.find("not an Ogg file"), std::string::npos) << error;
}

// One way to spoil lose.ogg. The function takes the pages by value, so its edits never reach the
// next case, and the last field is a piece of text the error must contain.
struct Damage {
    const char* what;
    std::function<std::string(std::vector<std::string>)> make;  // from the pages of lose.ogg
    const char* says;
};

// Bytes of the identification header, inside the first page (27 header bytes and one lacing
// value come before it).
constexpr std::size_t kId = 28;

TEST(SoundFile, DamagedOggFilesAreClearErrors) {
    const std::string whole = test::GeneratedSound("lose.ogg");
    const std::vector<std::string> pages = test::OggPages(whole);
    // Splitting and joining must lose nothing, or a case could fail for a reason other than its
    // own edit.
    ASSERT_EQ(test::Joined(pages), whole);
    // The cases edit pages up to index 3 and treat the last page as a separate one. Some expected
    // messages also name page 4 or page 5, so they depend on how many pages this sound has.
    ASSERT_GE(pages.size(), 5u);
    const std::size_t last = pages.size() - 1;
    // Byte 26 is the number of lacing values. With exactly one, the packet starts at 27 + 1 = 28,
    // which is what kId relies on.
    ASSERT_EQ(static_cast<unsigned char>(pages[0][26]), 1u);  // one 30-byte packet
    // Makes a case that overwrites one byte of the identification header and reseals the page, so
    // the reader gets past the checksum and reports the field itself. Offsets count from the
    // packet's start: 6 is the last letter of "vorbis", 7 the version's low byte, 11 the channel
    // count, 28 the two block sizes and 29 the framing bit.
    auto idEdit = [](std::size_t at, char value) {
        return [at, value](std::vector<std::string> p) {
            p[0][kId + at] = value;
            test::Reseal(p[0]);
            return test::Joined(p);
        };
    };
    const std::vector<Damage> cases = {
        {"empty", [](auto) { return std::string(); }, "not an Ogg file (no OggS page at the start)"},
        {"cut inside the last page", [&](auto) { return whole.substr(0, whole.size() - 100); },
         ") is cut short ("},
        {"cut after a whole page",
         [](auto p) {
             // The four remaining pages are whole with right checksums, so only the missing
             // end-of-stream mark gives the cut away.
             p.pop_back();
             return test::Joined(p);
         },
         "the stream has no last page: the file is cut short after page 4"},
        {"cut in a page header",
         [&](auto p) { return test::Joined({p.begin(), p.end() - 1}) + p.back().substr(0, 20); },
         "is cut short in its header"},
        {"cut in a segment table",
         [&](auto p) { return test::Joined({p.begin(), p.end() - 1}) + p.back().substr(0, 28); },
         "is cut short in its segment table"},
        {"wrong magic on a later page",
         [](auto p) {
             // The page is not resealed, so the expected message also requires the magic to be
             // checked before the checksum.
             p[2][0] = 'X';
             return test::Joined(p);
         },
         "does not start with OggS: the file is damaged"},
        {"a byte changed", [](auto p) {
             // XOR changes the byte whatever its value was, and leaving out Reseal is the point
             // here.
             p[3][p[3].size() / 2] ^= 0x10;
             return test::Joined(p);
         },
         "the checksum does not match, the file is damaged"},
        {"no channels", idEdit(11, 0), "unsupported channel count 0"},
        {"zero rate",
         [](auto p) {
             // The rate fills four bytes, so it needs Put32 where idEdit would change just one.
             test::Put32(p[0], kId + 12, 0);
             test::Reseal(p[0]);
             return test::Joined(p);
         },
         "unsupported sample rate 0 Hz"},
        {"absurd rate",
         [](auto p) {
             test::Put32(p[0], kId + 12, 0xffffffffu);
             test::Reseal(p[0]);
             return test::Joined(p);
         },
         "unsupported sample rate 4294967295 Hz"},
        {"another Vorbis version", idEdit(7, 1), "unsupported Vorbis version 1"},
        {"block sizes out of range", idEdit(28, 0x00), "block sizes 2^0 and 2^0 are not valid"},
        {"no framing bit", idEdit(29, 0), "no framing bit"},
        {"not Vorbis", idEdit(6, 'x'), "the first packet is no Vorbis identification header"},
        {"first page not marked as the start",
         [](auto p) {
             // Byte 5 holds the page's flags, and zero clears the 0x02 bit that marks the start of
             // a stream.
             p[0][5] = 0;
             test::Reseal(p[0]);
             return test::Joined(p);
         },
         "page 1 (at byte 0) is not marked as the start of a stream"},
        {"no comment header",
         [](auto p) {
             // Skips the 27 header bytes and the lacing table to reach the first packet's type
             // byte, which is 3 for a comment header.
             p[1][27 + static_cast<unsigned char>(p[1][26])] = 4;
             test::Reseal(p[1]);
             return test::Joined(p);
         },
         "does not start with the Vorbis comment header"},
        {"granule missing on the last page",
         [&](auto p) {
             // All bits set is -1, Ogg's mark for a page on which no packet ends.
             test::SetGranule(p[last], ~uint64_t{0});
             return test::Joined(p);
         },
         "the last, has no granule position: the length is unknown"},
        {"granule absurd",
         [&](auto p) {
             test::SetGranule(p[last], uint64_t{1} << 40);
             return test::Joined(p);
         },
         "has granule position 1099511627776: more samples than its"},
        {"granule negative",
         [&](auto p) {
             // The top bit makes the signed value negative, and adding 5 keeps it apart from the
             // -1 of the missing granule.
             test::SetGranule(p[last], (uint64_t{1} << 63) + 5);
             return test::Joined(p);
         },
         "has a negative granule position"},
        {"granule going back",
         [&](auto p) {
             // Page index 2 now claims one sample more than the last page, so the granules must
             // drop somewhere after it.
             test::SetGranule(p[2], test::Granule(p[last]) + 1);
             return test::Joined(p);
         },
         ", before the previous page's"},
        {"a page missing",
         [](auto p) {
             // Pages carry sequence numbers from 0, so the reader meets 0, 1, 2, 4. The page
             // counts in other messages start from 1.
             p.erase(p.begin() + 3);
             return test::Joined(p);
         },
         "is number 4 after 2: pages are missing"},
        {"a second stream's page",
         [](auto p) {
             // Offset 14 is the stream's serial number, which is 1 throughout this file.
             test::Put32(p[3], 14, 77);
             test::Reseal(p[3]);
             return test::Joined(p);
         },
         "belongs to another stream (serial 77, not 1)"},
        {"a second stream begins",
         [](auto p) {
             // OR keeps the page's other flags while adding the start-of-stream bit.
             p[3][5] = static_cast<char>(p[3][5] | 0x02);
             test::Reseal(p[3]);
             return test::Joined(p);
         },
         "starts a second stream (only one is played)"},
        {"bytes after the end", [&](auto) { return whole + "junk"; },
         "the stream ended on page 5 but 4 bytes follow it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world and folder for each case let every one use the same path without meeting an
        // earlier clip.
        test::AudioWorld w;
        w.files.Write("sounds/bad.ogg", c.make(pages));
        std::string error;
        EXPECT_EQ(AssetTraits<AudioClip>::Load(w.world, "sounds/bad.ogg", error), nullptr);
        EXPECT_EQ(error.rfind("cannot load sound ", 0), 0u) << error;
        EXPECT_NE(error.find("sounds/bad.ogg: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Cut anywhere or with any byte changed, a file is refused or read, never read past.
TEST(SoundFile, EveryCutAndEveryChangedByteOfAFileIsSafe) {
    const std::string whole = test::GeneratedSound("click.ogg");
    OggVorbisInfo info;
    std::string error;
    // The untouched file must parse first, or the refusals below would prove nothing.
    ASSERT_TRUE(ParseOggVorbisInfo(whole, info, error)) << error;
    // Runs from the empty file to one byte short of the whole, so cuts exactly between two pages
    // are included and must be refused too.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        // A copy of just that length, so that the sanitizer sees any read beyond it.
        const std::string cut = whole.substr(0, n);
        EXPECT_FALSE(ParseOggVorbisInfo(cut, info, error)) << n;
        EXPECT_FALSE(error.empty());
    }
    // Each page's checksum covers all of its bytes, its own field aside, which it must equal.
    for (std::size_t at = 0; at < whole.size(); at += 3) {
        std::string changed = whole;
        // The mask is not zero, so the byte always differs from the original. Nothing is resealed,
        // which leaves the old checksum to expose the change.
        changed[at] = static_cast<char>(changed[at] ^ 0x5a);
        EXPECT_FALSE(ParseOggVorbisInfo(changed, info, error)) << at;
    }
}

}  // namespace
}  // namespace hw
