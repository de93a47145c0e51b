// The SDL_mixer backend and the fallback to silence when no device opens.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

}  // namespace
}  // namespace hw
