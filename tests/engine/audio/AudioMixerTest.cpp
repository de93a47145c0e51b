// The SDL_mixer backend and the fallback to silence when no device opens.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/audio/AudioTestSupport.h"

namespace hw {
namespace {

// Sets SDL_AUDIODRIVER for one test and puts back what was there.
class DriverEnv {
  public:
    explicit DriverEnv(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverEnv() {
        if (old_)
            ::setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }

  private:
    std::optional<std::string> old_;
};

TEST(AudioMixer, NoDeviceFallsBackToSilenceWithOneNote) {
    DriverEnv env("nosuchdriver");
    test::AudioWorld w(false);
    std::string note;
    w.audio = AudioSystem::Create(w.world, false, &note);
    ASSERT_NE(w.audio, nullptr);
    EXPECT_TRUE(w.audio->IsSilent());
    EXPECT_EQ(note.rfind("no audio device: sound is off (", 0), 0u) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos);
    EXPECT_EQ(note.back(), ')');
    // The silent stand-in still keeps time.
    AudioSource* s = w.Source("s", w.Clip("sounds/a.wav", test::Wav(22050, 11025)));
    s->Play();
    auto took = w.PlaysFor(*s);
    ASSERT_TRUE(took);
    EXPECT_GE(*took, 0.5);

    // With no note to fill, the line goes to the world's log.
    test::AudioWorld other(false);
    other.audio = AudioSystem::Create(other.world, false, nullptr);
    EXPECT_TRUE(other.audio->IsSilent());
    EXPECT_TRUE(other.world.GetLog().Contains("no audio device: sound is off"));
}

TEST(AudioMixer, SilentRequestNeverOpensTheDevice) {
    test::AudioWorld w(false);
    std::string note = "untouched";
    w.audio = AudioSystem::Create(w.world, true, &note);
    EXPECT_TRUE(w.audio->IsSilent());
    EXPECT_EQ(note, "untouched");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

struct MixerWorld : ::testing::Test {
    DriverEnv env{"dummy"};
    test::AudioWorld w{false};
    std::string note;
    void SetUp() override {
        w.audio = AudioSystem::Create(w.world, false, &note);
        if (w.audio->IsSilent()) GTEST_SKIP() << "the dummy audio driver does not open: " << note;
    }
};

TEST_F(MixerWorld, SourcesPlayOnTheirOwnChannels) {
    EXPECT_TRUE(note.empty());
    AudioClip* clip = w.Clip("sounds/long.wav", test::Wav(22050, 22050 * 5));
    ASSERT_NE(clip, nullptr);
    AudioSource* a = w.Source("a", clip);
    AudioSource* b = w.Source("b", clip);
    ASSERT_NE(a->Channel(), b->Channel());
    EXPECT_GE(Mix_AllocateChannels(-1), w.audio->ChannelCapacity());

    a->SetVolume(0.5f);
    a->Play();
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_TRUE(Mix_Playing(a->Channel()));
    EXPECT_EQ(Mix_Volume(a->Channel(), -1), MIX_MAX_VOLUME / 2);
    EXPECT_FALSE(b->IsPlaying());
    a->Play();  // restart on the same channel
    EXPECT_TRUE(a->IsPlaying());
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());

    b->SetLoop(true);
    b->Play();
    b->GetEntity().SetActive(false);
    EXPECT_FALSE(b->IsPlaying());
}

TEST_F(MixerWorld, StandingGameTimePausesTheDevice) {
    AudioClip* clip = w.Clip("sounds/long.wav", test::Wav(22050, 22050 * 5));
    AudioSource* s = w.Source("s", clip);
    s->Play();
    w.world.Clock().SetTimeScale(0);
    w.Step();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(Mix_Paused(s->Channel()));
    w.world.Clock().SetTimeScale(1);
    w.Step();
    EXPECT_FALSE(Mix_Paused(s->Channel()));
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(MixerWorld, TheDeviceServesOneWorldAtATime) {
    test::AudioWorld second(false);
    std::string secondNote;
    second.audio = AudioSystem::Create(second.world, false, &secondNote);
    EXPECT_TRUE(second.audio->IsSilent());
    EXPECT_NE(secondNote.find("already used by another world"), std::string::npos) << secondNote;

    // Once the first lets go, the device opens again, and clips decode anew.
    AudioClip* clip = w.Clip("sounds/long.wav", test::Wav(22050, 22050 * 5));
    AudioSource* s = w.Source("s", clip);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    w.audio.reset();
    EXPECT_FALSE(s->IsPlaying());
    w.audio = AudioSystem::Create(w.world, false, &note);
    ASSERT_FALSE(w.audio->IsSilent()) << note;
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(MixerWorld, AFileTheMixerCannotDecodeIsLoggedOnce) {
    // The header is fine, so the clip loads; the samples are a float format the
    // mixer's WAV reader may or may not take. Either way nothing crashes and a
    // failure is reported once, not per shot.
    std::string data(4000, '\0');
    AudioClip* clip =
        w.Clip("sounds/f64.wav", test::Riff(test::Chunk("fmt ", test::FmtBody(3, 1, 22050, 64)) +
                                            test::Chunk("data", data)));
    ASSERT_NE(clip, nullptr);
    AudioSource* s = w.Source("s", clip);
    for (int i = 0; i < 5; ++i) s->Play();
    int errors = 0;
    for (const auto& e : w.world.GetLog().Entries()) errors += e.level == LogLevel::Error;
    EXPECT_LE(errors, 1);
    EXPECT_EQ(errors == 0, s->IsPlaying());
}

// The desktop's mixer decodes the game's Ogg sounds, to the length their header gives.
TEST_F(MixerWorld, AnOggSoundPlaysAndDecodesToItsHeadersLength) {
    AudioClip* clip = w.Clip("sounds/lose.ogg", test::GeneratedSound("lose.ogg"));
    ASSERT_NE(clip, nullptr);
    AudioSource* s = w.Source("s", clip);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    for (const auto& e : w.world.GetLog().Entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;

    const std::string& bytes = clip->Bytes();
    Mix_Chunk* chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
    const uint64_t frames = chunk->alen / static_cast<uint64_t>(channels * SDL_AUDIO_BITSIZE(format) / 8);
    if (rate == clip->Info().sampleRate)
        EXPECT_EQ(frames, clip->Info().frames);
    else  // resampled to the device's rate: the same length, to a block of the converter
        EXPECT_NEAR(static_cast<double>(frames) / rate, clip->LengthPrecise(), 0.01);
    Mix_FreeChunk(chunk);
}

TEST(AudioMixer, TheDecodingCheckNamesWhatTheMixerCannotDecode) {
    test::AudioWorld w(false);
    // Headers, lengths and checksums right, but the third header is of no known type: only
    // decoding finds it.
    std::vector<std::string> pages = test::OggPages(test::GeneratedSound("lose.ogg"));
    std::string& headers = pages[1];
    auto lacing = [&](std::size_t i) { return static_cast<unsigned char>(headers[27 + i]); };
    // The comment header comes first on the page; the setup header follows it.
    std::size_t setup = 27 + static_cast<unsigned char>(headers[26]);
    for (std::size_t i = 0;; ++i) {
        setup += lacing(i);
        if (lacing(i) < 255) break;
    }
    ASSERT_EQ(headers[setup], 5);
    headers[setup] = 7;
    test::Reseal(headers);
    const std::vector<const AudioClip*> clips = {
        w.Clip("sounds/lose.ogg", test::GeneratedSound("lose.ogg")),
        w.Clip("sounds/bad.ogg", test::Joined(pages)),
        w.Clip("sounds/half.wav", test::Wav(22050, 11025)),
    };
    for (const AudioClip* c : clips) ASSERT_NE(c, nullptr);
    const std::vector<std::string> problems = AudioSystem::CheckDecoding(w.world, clips);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("sound ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find("sounds/bad.ogg cannot be decoded: "), std::string::npos)
        << problems[0];
    // It lets the device go again.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
}  // namespace hw
