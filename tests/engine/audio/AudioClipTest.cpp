/*
 * Checks how sound clips are read from WAV files. The tests put files together from small chunk
 * helpers, write them to temporary asset folders and load them through AssetTraits or the
 * AudioWorld helper. They cover the length and format taken from the header, one shared clip per
 * path, and the error text for files that are broken, missing or outside the folders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Fields.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace hw {
namespace {

using test::Chunk;
using test::FmtBody;
using test::Riff;
using test::Wav;

// One readable file and what the clip should report for it; seconds is the frame count divided by
// the sample rate.
struct LengthCase {
    const char* what;
    std::string bytes;
    double seconds;
    int rate, channels, bits;
};

TEST(AudioClip, LengthComesFromTheHeader) {
    // 2000 bytes make 1000 frames of 16-bit mono, or 500 frames of 32-bit mono, which is where the
    // 1000.0 and 500.0 in the cases come from.
    std::string pcm16(2000, '\0');
    // Wav takes the rate and then the number of frames, not samples: 11025 frames at 44100 Hz last
    // 0.25 s in stereo as they would in mono.
    const std::vector<LengthCase> cases = {
        {"half a second at 22050", Wav(22050, 11025), 0.5, 22050, 1, 16},
        {"stereo 44100", Wav(44100, 11025, 2), 0.25, 44100, 2, 16},
        {"8-bit", Wav(8000, 12000, 1, 8), 1.5, 8000, 1, 8},
        // Chunks the game does not read are skipped, odd sizes with their pad byte.
        {"extra odd-sized chunk before the data",
         Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 16)) + Chunk("LIST", "abc") +
              Chunk("data", pcm16)),
         1000.0 / 22050, 22050, 1, 16},
        {"float samples", Riff(Chunk("fmt ", FmtBody(3, 1, 10000, 32)) + Chunk("data", pcm16)),
         500.0 / 10000, 10000, 1, 32},
        {"extensible format naming PCM",
         Riff(Chunk("fmt ", FmtBody(0xFFFE, 1, 20000, 16) + test::U16(22) + test::U16(16) +
                                test::U32(4) + test::U16(1) + std::string(14, 'x')) +
              Chunk("data", pcm16)),
         1000.0 / 20000, 20000, 1, 16},
        {"empty data", Wav(22050, 0), 0.0, 22050, 1, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::AudioWorld w;
        AudioClip* clip = w.Clip("sounds/a.wav", c.bytes);
        ASSERT_NE(clip, nullptr);
        // Lengths such as 1000 / 22050 have no exact binary form; the double must match closely,
        // while Length is compared at float precision.
        EXPECT_DOUBLE_EQ(clip->LengthPrecise(), c.seconds);
        EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(c.seconds));
        EXPECT_EQ(clip->Info().sampleRate, c.rate);
        EXPECT_EQ(clip->Info().channels, c.channels);
        EXPECT_EQ(clip->Info().bitsPerSample, c.bits);
        EXPECT_EQ(clip->Path(), "sounds/a.wav");
        EXPECT_EQ(clip->File(), w.files.Dir() / "sounds/a.wav");
    }
}

TEST(AudioClip, LoadedOncePerPathFromAnyRoot) {
    // The file is put in the second folder alone, so loading works just if the search goes on past
    // a folder that lacks it.
    test::TempDir first, second;
    second.Write("sounds/coin.wav", Wav(22050, 22050));
    AssetStore assets({first.Dir(), second.Dir()});
    World world(assets);
    std::string error;
    AudioClip* a = AssetTraits<AudioClip>::Load(world, "sounds/coin.wav", error);
    ASSERT_NE(a, nullptr) << error;
    // Changing the file afterwards changes nothing: the clip is read once.
    second.Write("sounds/coin.wav", Wav(22050, 100));
    // Comparing pointers shows that the same clip object comes back, not an equal one read again.
    EXPECT_EQ(AssetTraits<AudioClip>::Load(world, "sounds/coin.wav", error), a);
    // 22050 frames at 22050 Hz last one second; the rewritten file with 100 frames would give
    // about 0.005 s.
    EXPECT_FLOAT_EQ(a->Length(), 1.0f);
    EXPECT_EQ(a->File(), second.Dir() / "sounds/coin.wav");
}

// One unreadable file; says is a fragment that must occur somewhere in the error message.
struct BadCase {
    const char* what;
    std::string bytes;
    const char* says;
};

TEST(AudioClip, BadFilesAreClearErrors) {
    // A valid fmt chunk and a valid data chunk, reused so that each case breaks one thing at a
    // time.
    std::string fmt = Chunk("fmt ", FmtBody(1, 1, 22050, 16));
    std::string data = Chunk("data", std::string(100, '\0'));
    // Put together by hand so the header can promise 1000 bytes while just 10 follow, which is
    // what the error text reports.
    std::string cutData = "data" + test::U32(1000) + std::string(10, '\0');
    // The last argument of FmtBody, where given, sets the frame size. Two 16-bit channels need 4
    // bytes, so 2 is a mismatch; the 12-bit case passes 2 so that the sample size is what gets
    // reported.
    const std::vector<BadCase> cases = {
        {"empty file", "", "not a WAV file"},
        {"text", "this is not a sound at all", "not a WAV file"},
        {"RIFF of another kind", "RIFF" + test::U32(4) + "AVI ", "not a WAV file"},
        {"no fmt", Riff(data), "data chunk comes before the fmt chunk"},
        {"no chunks", Riff(""), "no fmt chunk"},
        {"no data", Riff(fmt), "no data chunk"},
        {"data cut short", Riff(fmt + cutData), "data chunk is cut short (10 of 1000 bytes)"},
        {"short fmt", Riff(Chunk("fmt ", std::string(8, '\0')) + data), "fmt chunk is too short"},
        {"compressed", Riff(Chunk("fmt ", FmtBody(2, 1, 22050, 4, 256)) + data),
         "unsupported sample encoding 2"},
        {"frame size mismatch", Riff(Chunk("fmt ", FmtBody(1, 2, 22050, 16, 2)) + data),
         "frame size 2 does not match"},
        {"no channels", Riff(Chunk("fmt ", FmtBody(1, 0, 22050, 16)) + data),
         "unsupported channel count 0"},
        {"zero rate", Riff(Chunk("fmt ", FmtBody(1, 1, 0, 16)) + data),
         "unsupported sample rate 0 Hz"},
        {"12-bit", Riff(Chunk("fmt ", FmtBody(1, 1, 22050, 12, 2)) + data),
         "unsupported sample size of 12 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::AudioWorld w;
        w.files.Write("sounds/bad.wav", c.bytes);
        std::string error;
        EXPECT_EQ(AssetTraits<AudioClip>::Load(w.world, "sounds/bad.wav", error), nullptr);
        // The message has to name the file as well as the problem, so that whoever reads it knows
        // which asset to look at.
        EXPECT_NE(error.find("sounds/bad.wav"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A failed load is not cached: a fixed file loads on the next try.
        w.files.Write("sounds/bad.wav", Wav(22050, 100));
        // Uses the same world as the failed load, since a new one could not show whether the
        // failure had been remembered.
        EXPECT_NE(AssetTraits<AudioClip>::Load(w.world, "sounds/bad.wav", error), nullptr);
    }
}

TEST(AudioClip, MissingFileNamesThePath) {
    test::AudioWorld w;
    std::string error;
    EXPECT_EQ(AssetTraits<AudioClip>::Load(w.world, "sounds/nope.wav", error), nullptr);
    // Compares the whole message, unlike the fragment checks for bad files.
    EXPECT_EQ(error, "sound 'sounds/nope.wav' is not in the asset folders");
    // Asset paths never leave the asset folders.
    w.files.Write("x.wav", Wav(22050, 10));
    // The path leads to x.wav, which was just written and is a valid sound, so the refusal comes
    // from the ".." in the path and not from a missing file.
    EXPECT_EQ(AssetTraits<AudioClip>::Load(w.world, "sounds/../x.wav", error), nullptr);
}

}  // namespace
}  // namespace hw
