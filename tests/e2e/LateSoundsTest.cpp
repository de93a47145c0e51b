// A host that writes the game's sounds after the run has started (the page fetches them after
// the menu's first frame) opens the menu without them and plays its music once they come;
// every other host refuses a missing sound by name before the run starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"
#include "run/Options.h"
#include "run/Session.h"
#include "tests/support/FreshDir.h"

namespace {

namespace fs = std::filesystem;

class TestHost : public run::Host {
  public:
    explicit TestHost(bool later) : later_(later) {}
    void Report(const std::string& line) override { reports.push_back(line); }
    int StartEngine(hw::World& world, hw::EngineOptions engine, std::string* note) override {
        std::string error;
        return hw::InstallEngine(world, engine, &error, note) ? 0 : 1;
    }
    bool HasThreads() const override { return false; }
    bool SoundsArriveLater() const override { return later_; }
    std::unique_ptr<hw::PreferenceStore> OpenSave() override {
        return std::make_unique<hw::MemoryPreferenceStore>();
    }
    std::vector<std::string> reports;

  private:
    bool later_;
};

// The source that plays the menu's music.
hw::AudioSource* MenuMusic(hw::World& world) {
    for (const auto& e : world.Entities())
        for (int i = 0; auto* s = e->IsRemoved() ? nullptr : e->GetComponent<hw::AudioSource>(i); ++i)
            if (s->Clip() && s->Clip()->Path() == "sounds/music_menu.ogg") return s;
    return nullptr;
}

struct LateSounds : ::testing::Test {
    fs::path dir = hw::test::FreshTempDir("hw-late-sounds");
    run::Options options;
    void SetUp() override {
        // The game's data with its sounds folder still empty, as the page's is at first.
        fs::copy(HW_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
        fs::create_directories(dir / "assets" / "sounds");
        options.headless = true;
        options.assetsDir = (dir / "assets").string();
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(LateSounds, APageOpensTheMenuBeforeItsSoundsAndPlaysTheMusicWhenTheyCome) {
    TestHost host(true);
    int status = -1;
    auto session = run::Session::Start(options, host, &status);
    ASSERT_NE(session, nullptr) << (host.reports.empty() ? "" : host.reports.front());
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(session->Step());
    hw::World& world = session->GetWorld();
    hw::AudioSource* music = MenuMusic(world);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->Clip()->GetState(), hw::AudioClip::State::Pending);
    EXPECT_FALSE(music->IsPlaying());

    for (const auto& e : fs::directory_iterator(fs::path(HW_GENERATED_ASSETS) / "sounds"))
        if (e.path().extension() == ".ogg")
            fs::copy_file(e.path(), dir / "assets" / "sounds" / e.path().filename());
    world.Get<hw::AudioSystem>()->SoundsArrived();
    ASSERT_TRUE(session->Step());
    EXPECT_EQ(music->Clip()->GetState(), hw::AudioClip::State::Ready);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(session->Finish(), 0);
}

TEST_F(LateSounds, AnyOtherHostRefusesTheMissingSoundsByName) {
    TestHost host(false);
    int status = -1;
    testing::internal::CaptureStderr();
    auto session = run::Session::Start(options, host, &status);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(status, 2);
    EXPECT_NE(said.find("clip: sound 'sounds/music_menu.ogg' is not in the asset folders"),
              std::string::npos)
        << said;
}

}  // namespace
