#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/audio/AudioTestSupport.h"

namespace hw {
namespace {

constexpr double kDt = test::AudioWorld::kDt;

struct SilentSource : ::testing::Test {
    test::AudioWorld w;
    AudioClip* half = nullptr;  // 0.5 s
    void SetUp() override {
        half = w.Clip("sounds/half.wav", test::Wav(22050, 11025));
        ASSERT_NE(half, nullptr);
        ASSERT_TRUE(w.audio->IsSilent());
        w.Step();  // start away from time zero
    }
    double Now() const { return w.world.Clock().NowPrecise(); }
};

TEST_F(SilentSource, PlaysForItsClipsLengthOfGameTime) {
    struct Case {
        const char* what;
        std::string bytes;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"half second", test::Wav(22050, 11025), 0.5},
        {"stereo 44100 quarter", test::Wav(44100, 11025, 2), 0.25},
        {"two seconds", test::Wav(22050, 44100), 2.0},
        {"one frame's worth", test::Wav(22050, 100), 100.0 / 22050},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AudioClip* clip = w.Clip("sounds/c" + std::to_string(n++) + ".wav", c.bytes);
        ASSERT_NE(clip, nullptr);
        AudioSource* s = w.Source("s", clip);
        EXPECT_FALSE(s->IsPlaying());
        s->Play();
        EXPECT_TRUE(s->IsPlaying());
        auto took = w.PlaysFor(*s);
        ASSERT_TRUE(took);
        // It fell quiet in the first frame that reached the clip's end.
        EXPECT_GE(*took, c.seconds);
        EXPECT_LT(*took, c.seconds + kDt);
    }
}

TEST_F(SilentSource, StartingAgainRestartsAndStopEndsAtOnce) {
    AudioSource* s = w.Source("s", half);
    s->Play();
    w.Step(20);
    ASSERT_TRUE(s->IsPlaying());
    s->Play();  // a third of a second in: the sound starts over
    auto took = w.PlaysFor(*s);
    ASSERT_TRUE(took);
    EXPECT_GE(*took, 0.5);
    EXPECT_LT(*took, 0.5 + kDt);

    s->Play();
    w.Step(3);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    w.Step();
    EXPECT_FALSE(s->IsPlaying());
    s->Stop();  // stopping a quiet source is harmless
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SilentSource, LoopPlaysUntilStopped) {
    AudioSource* s = w.Source("s", half);
    s->SetLoop(true);
    s->Play();
    EXPECT_FALSE(w.PlaysFor(*s, 10.0));
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    // Loop is read when the sound starts.
    s->SetLoop(false);
    s->Play();
    EXPECT_TRUE(w.PlaysFor(*s));
}

TEST_F(SilentSource, StandingGameTimeHoldsTheSound) {
    AudioSource* s = w.Source("s", half);
    s->Play();
    w.Step(12);  // 0.2 s in
    w.world.Clock().SetTimeScale(0);
    w.Step(600);
    EXPECT_TRUE(s->IsPlaying());
    w.world.Clock().SetTimeScale(1);
    auto rest = w.PlaysFor(*s);
    ASSERT_TRUE(rest);
    EXPECT_GE(*rest, 0.3 - kDt);
    EXPECT_LT(*rest, 0.3 + kDt);

    // Half speed: twice the frames for the same sound.
    w.world.Clock().SetTimeScale(0.5f);
    s->Play();
    int frames = 0;
    while (s->IsPlaying() && frames < 1000) {
        w.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 60);
}

TEST_F(SilentSource, DeactivationStopsAndPlayOnEnableStartsAgain) {
    AudioSource* s = w.Source("s", half);
    Entity& e = s->GetEntity();
    s->SetLoop(true);
    s->Play();
    e.SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();  // an inactive source stays quiet
    EXPECT_FALSE(s->IsPlaying());
    e.SetActive(true);
    EXPECT_FALSE(s->IsPlaying());

    s->SetPlayOnEnable(true);
    e.SetActive(false);
    e.SetActive(true);
    EXPECT_TRUE(s->IsPlaying());

    // A parent going inactive stops it too.
    Entity* parent = w.world.CreateEntity("parent");
    e.SetParent(parent);
    EXPECT_TRUE(s->IsPlaying());  // still active under an active parent: not restarted, not cut
    parent->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SilentSource, NewClipStopsTheOldOne) {
    AudioClip* other = w.Clip("sounds/other.wav", test::Wav(22050, 22050));
    AudioSource* s = w.Source("s", half);
    s->Play();
    s->SetClip(half);  // the same clip: nothing changes
    EXPECT_TRUE(s->IsPlaying());
    s->SetClip(other);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->Clip(), other);
    s->Play();
    auto took = w.PlaysFor(*s);
    ASSERT_TRUE(took);
    EXPECT_GE(*took, 1.0);
    s->SetClip(nullptr);
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SilentSource, VolumeStaysInRange) {
    AudioSource* s = w.Source("s", half);
    for (auto [in, out] : std::vector<std::pair<float, float>>{{0.25f, 0.25f}, {-1, 0}, {3, 1}}) {
        s->SetVolume(in);
        EXPECT_FLOAT_EQ(s->Volume(), out);
    }
}

TEST_F(SilentSource, EachSourceHasItsOwnChannel) {
    std::vector<AudioSource*> group;
    for (int i = 0; i < 5; ++i) group.push_back(w.Source("g", half));
    for (std::size_t i = 0; i < group.size(); ++i)
        for (std::size_t j = i + 1; j < group.size(); ++j)
            EXPECT_NE(group[i]->Channel(), group[j]->Channel());
    // Sounds of a group overlap: starting one leaves the others as they were.
    group[0]->Play();
    w.Step(15);
    group[1]->Play();
    EXPECT_TRUE(group[0]->IsPlaying());
    EXPECT_FALSE(group[2]->IsPlaying());
    w.Step(15);
    EXPECT_FALSE(group[0]->IsPlaying());
    EXPECT_TRUE(group[1]->IsPlaying());
}

TEST(AudioSystemTables, ChannelsAreReusedSceneAfterScene) {
    test::AudioWorld w;
    w.files.Write("sounds/shot.wav", test::Wav(22050, 11025));
    w.files.Write("sounds/music.wav", test::Wav(22050, 22050));
    w.files.Write("scenes/Battle.json", R"({"entities": [
        {"name": "A", "components": [{"type": "AudioSource", "clip": "sounds/shot.wav"}]},
        {"name": "B", "components": [{"type": "AudioSource", "clip": "sounds/shot.wav"},
                                     {"type": "AudioSource", "clip": "sounds/shot.wav"}]},
        {"name": "C", "active": false,
         "components": [{"type": "AudioSource", "clip": "sounds/shot.wav"}]}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(w.world.LoadSceneNow("Battle", &errors)) << errors.front();

    // Music that survives scene loads keeps its channel and keeps playing.
    AudioClip* music = w.Clip("sounds/music.wav", test::Wav(22050, 22050));
    AudioSource* keep = w.Source("Music", music);
    w.world.DontDestroyOnLoad(&keep->GetEntity());
    keep->SetLoop(true);
    keep->Play();
    EXPECT_EQ(w.audio->ChannelsInUse(), 4);  // C was never enabled: it holds none yet
    int capacity = w.audio->ChannelCapacity();

    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(w.world.LoadSceneNow("Battle", &errors));
        w.Step();
        w.world.Find("A")->GetComponent<AudioSource>()->Play();
    }
    EXPECT_EQ(w.audio->ChannelsInUse(), 4);
    EXPECT_EQ(w.audio->ChannelCapacity(), capacity);
    EXPECT_TRUE(keep->IsPlaying());

    // A removed entity gives its channel back, and the next source takes it.
    AudioSource* a = w.world.Find("A")->GetComponent<AudioSource>();
    int freed = a->Channel();
    EXPECT_TRUE(a->IsPlaying());
    w.world.Destroy(&a->GetEntity());
    w.Step();
    EXPECT_EQ(w.audio->ChannelsInUse(), 3);
    AudioSource* next = w.Source("next", music);
    EXPECT_EQ(next->Channel(), freed);
    EXPECT_FALSE(next->IsPlaying());  // the channel comes back quiet
}

TEST(AudioSystemTables, SceneFieldsLoadAndBadOnesAreErrors) {
    test::AudioWorld w;
    w.files.Write("sounds/shot.wav", test::Wav(22050, 11025));
    w.files.Write("sounds/broken.wav", "RIFF");
    w.files.Write("scenes/Ok.json", R"({"entities": [
        {"name": "A", "components": [{"type": "AudioSource", "clip": "sounds/shot.wav",
                                      "loop": true, "volume": 0.25, "playOnEnable": true}]},
        {"name": "B", "components": [{"type": "AudioSource", "clip": "sounds/shot.wav"}]}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(w.world.LoadSceneNow("Ok", &errors));
    auto* a = w.world.Find("A")->GetComponent<AudioSource>();
    auto* b = w.world.Find("B")->GetComponent<AudioSource>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Clip(), b->Clip());
    EXPECT_EQ(a->Clip()->Path(), "sounds/shot.wav");
    EXPECT_TRUE(a->Loop());
    EXPECT_FLOAT_EQ(a->Volume(), 0.25f);
    EXPECT_TRUE(a->IsPlaying());  // playOnEnable
    EXPECT_FALSE(b->Loop());
    EXPECT_FLOAT_EQ(b->Volume(), 1.0f);
    EXPECT_FALSE(b->IsPlaying());

    struct Case {
        const char* component;
        const char* says;
    };
    const std::vector<Case> cases = {
        {R"({"type": "AudioSource", "clip": "sounds/missing.wav"})",
         "/entities/0/components/0/clip: sound 'sounds/missing.wav' is not in the asset folders"},
        {R"({"type": "AudioSource", "clip": "sounds/broken.wav"})", "not a WAV file"},
        {R"({"type": "AudioSource", "clip": 3})", "expected an asset path"},
        {R"({"type": "AudioSource", "volume": 1.5})", "between 0 and 1"},
        {R"({"type": "AudioSource", "pitch": 2})", "pitch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        w.files.Write(
            "scenes/Bad.json",
            std::string(R"({"entities": [{"name": "X", "components": [)") + c.component + "]}]}");
        errors.clear();
        EXPECT_FALSE(w.world.LoadSceneNow("Bad", &errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("Bad.json"), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(c.says), std::string::npos) << errors.front();
    }
    EXPECT_EQ(w.audio->ChannelsInUse(), 0);  // a scene that failed left nothing behind
}

TEST(AudioSystemTables, SourcesWithoutASystemAreQuietAndTolerant) {
    test::AudioWorld w(false);
    AudioClip* clip = w.Clip("sounds/a.wav", test::Wav(22050, 11025));
    AudioSource* s = w.Source("s", clip);
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->Channel(), -1);

    // A system arriving later serves the source from its next Play.
    w.audio = AudioSystem::Create(w.world, true, nullptr);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(w.world.Get<AudioSystem>(), w.audio.get());

    // And one leaving before the world leaves the source quiet, not dangling.
    w.audio.reset();
    EXPECT_EQ(w.world.Get<AudioSystem>(), nullptr);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    s->Stop();
    w.Step();
    w.world.UnloadScene();
}

// Where the host writes its sounds late (a page, after its first frame), a scene loads before
// them: its clips wait for their files, play nothing meanwhile and play once they are there.
TEST(PendingClip, PlaysNothingUntilItsFileArrives) {
    test::AudioWorld w;
    w.assets.ExpectLater("sounds");
    w.files.Write("scenes/Menu.json", R"({"entities": [
        {"name": "Shot", "components": [{"type": "AudioSource", "clip": "sounds/shot.ogg"},
                                        {"type": "AudioSource", "clip": "sounds/shot.ogg"}]},
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/music.ogg",
                                          "loop": true, "playOnEnable": true}]},
        {"name": "Stopped", "components": [{"type": "AudioSource", "clip": "sounds/music.ogg",
                                            "loop": true}]},
        {"name": "Late", "components": [{"type": "AudioSource", "clip": "sounds/late.ogg"}]},
        {"name": "Bad", "components": [{"type": "AudioSource", "clip": "sounds/bad.ogg"}]}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(w.world.LoadSceneNow("Menu", &errors)) << errors.front();
    auto source = [&](const char* name, int nth = 0) {
        return w.world.Find(name)->GetComponent<AudioSource>(nth);
    };
    AudioSource* shot = source("Shot");
    AudioSource* music = source("Music");
    AudioSource* stopped = source("Stopped");
    AudioSource* late = source("Late");
    AudioSource* bad = source("Bad");
    AudioClip* clip = shot->Clip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(source("Shot", 1)->Clip(), clip);  // loaded once, as any clip
    EXPECT_EQ(clip->GetState(), AudioClip::State::Pending);
    EXPECT_EQ(clip->Length(), 0.0f);

    shot->Play();
    stopped->Play();
    stopped->Stop();  // a loop stopped before its file came (the sound switched off)
    late->Play();
    w.Step(10);
    for (AudioSource* s : {shot, music, stopped, late}) EXPECT_FALSE(s->IsPlaying());

    const std::string click = test::GeneratedSound("click.ogg");
    w.files.Write("sounds/shot.ogg", click);
    w.files.Write("sounds/music.ogg", test::GeneratedSound("music_menu.ogg"));
    w.files.Write("sounds/late.ogg", click);
    w.Step(10);
    EXPECT_FALSE(music->IsPlaying());  // nothing looks for the files frame by frame

    // The next play finds the file, and the sound lasts its length.
    shot->Play();
    EXPECT_EQ(clip->GetState(), AudioClip::State::Ready);
    EXPECT_EQ(clip->File(), w.files.Dir() / "sounds/shot.ogg");
    EXPECT_EQ(clip->Bytes(), click);
    auto took = w.PlaysFor(*shot);
    ASSERT_TRUE(took);
    EXPECT_GE(*took, clip->LengthPrecise());
    EXPECT_LT(*took, clip->LengthPrecise() + kDt);
    EXPECT_GT(clip->LengthPrecise(), 0.0);

    // The host's word starts the music that was asked for; not a stopped one, and not a
    // one-shot sound, which would come late.
    w.audio->SoundsArrived();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_FALSE(late->IsPlaying());
    late->Play();
    EXPECT_TRUE(late->IsPlaying());

    // A file that arrives damaged is named once, and its clip stays silent.
    w.files.Write("sounds/bad.ogg", click.substr(0, click.size() / 2));
    for (int i = 0; i < 3; ++i) bad->Play();
    EXPECT_FALSE(bad->IsPlaying());
    EXPECT_EQ(bad->Clip()->GetState(), AudioClip::State::Broken);
    int named = 0;
    for (const auto& e : w.world.GetLog().Entries())
        named += e.level == LogLevel::Error && e.text.find("sounds/bad.ogg") != std::string::npos;
    EXPECT_EQ(named, 1);
}

// Only what the host said comes later may be missing: elsewhere, or without its word, a
// missing sound is refused by name.
TEST(PendingClip, OnlyTheFolderTheHostNamedMayBeMissing) {
    struct Case {
        bool later;
        const char* clip;
        bool loads;
    };
    const std::vector<Case> cases = {
        {true, "sounds/coming.ogg", true},
        {true, "sounds/deeper/coming.wav", true},
        {false, "sounds/coming.ogg", false},
        {true, "music/coming.ogg", false},
        {true, "soundsextra/coming.ogg", false},
        {true, "sounds/../coming.ogg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        test::AudioWorld w;
        if (c.later) w.assets.ExpectLater("sounds");
        std::string error;
        AudioClip* clip = AssetTraits<AudioClip>::Load(w.world, c.clip, error);
        EXPECT_EQ(clip != nullptr, c.loads) << error;
        if (!c.loads) {
            EXPECT_EQ(error, std::string("sound '") + c.clip + "' is not in the asset folders");
        }
    }
}

}  // namespace
}  // namespace hw
