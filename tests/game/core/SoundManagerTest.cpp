#include <gtest/gtest.h>

#include <set>

#include "engine/audio/AudioSource.h"
#include "game/core/SoundManager.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

// A sound manager whose groups are small enough to fill: impacts have three sources
// and three clips, the rest one source each.
constexpr const char* kScene = R"({"entities": [{"name": "Sounds",
  "behaviours": {"SoundManager": {
    "mainAS": "Music", "btnclickAS": "Click", "winAS": "Win", "loseAS": "Lose",
    "coinAS": ["Coin"], "humanShoot": ["Shot"], "enemyShootBullet": ["EnemyShot"],
    "enemyShootMissileAS": ["Rocket"], "impactAS": ["Impact", "Impact#1", "Impact#2"],
    "explosionAS": ["Boom"], "enemyDieAS": ["Die"],
    "shootAudio": ["sounds/shot_human_1.ogg", "sounds/shot_human_2.ogg", "sounds/shot_human_3.ogg"],
    "impactAudio": ["sounds/impact_1.ogg", "sounds/impact_2.ogg", "sounds/impact_3.ogg"],
    "enemyDieAudio": ["sounds/die_1.ogg"]}},
  "children": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/music_battle.ogg", "loop": true}]},
    {"name": "Click", "components": [{"type": "AudioSource", "clip": "sounds/click.ogg"}]},
    {"name": "Win", "components": [{"type": "AudioSource", "clip": "sounds/win.ogg"}]},
    {"name": "Lose", "components": [{"type": "AudioSource", "clip": "sounds/lose.ogg"}]},
    {"name": "Coin", "components": [{"type": "AudioSource", "clip": "sounds/coin.ogg"}]},
    {"name": "Shot", "components": [{"type": "AudioSource", "clip": "sounds/shot_human_1.ogg"}]},
    {"name": "EnemyShot", "components": [{"type": "AudioSource", "clip": "sounds/shot_enemy.ogg"}]},
    {"name": "Rocket", "components": [{"type": "AudioSource", "clip": "sounds/rocket_launch.ogg"}]},
    {"name": "Impact", "components": [{"type": "AudioSource", "clip": "sounds/impact_1.ogg"},
                                      {"type": "AudioSource", "clip": "sounds/impact_1.ogg"},
                                      {"type": "AudioSource", "clip": "sounds/impact_1.ogg"}]},
    {"name": "Boom", "components": [{"type": "AudioSource", "clip": "sounds/explosion.ogg"}]},
    {"name": "Die", "components": [{"type": "AudioSource", "clip": "sounds/die_1.ogg"}]}]}]})";

struct SoundManagerTest : ::testing::Test {
    hw::test::GameWorld g;
    SoundManager* sm = nullptr;
    void Start(int sound) {
        g.prefs.SetInt("Sound", sound);
        g.WriteAsset("scenes/Sounds.json", kScene);
        ASSERT_TRUE(g.Load("Sounds"));
        sm = g.world().Get<SoundManager>();
        ASSERT_NE(sm, nullptr);
    }
    int Playing(const SoundManager::Group& group) {
        int n = 0;
        for (auto* s : group) n += s->IsPlaying();
        return n;
    }
};

TEST_F(SoundManagerTest, ARequestBeforeTheFirstFrameIsSilent) {
    Start(1);
    sm->PlayAudio(sm->impactAS);
    sm->PlayAudio(sm->btnclickAS);
    EXPECT_EQ(Playing(sm->impactAS), 0);
    EXPECT_FALSE(sm->btnclickAS->IsPlaying());
    g.Step();
    EXPECT_TRUE(sm->mainAS->IsPlaying());  // the music starts with sound on
}

TEST_F(SoundManagerTest, SavedSoundOffOrAnyOtherValueMeansSilence) {
    for (int saved : {0, 2}) {
        hw::test::GameWorld fresh;
        fresh.prefs.SetInt("Sound", saved);
        fresh.WriteAsset("scenes/Sounds.json", kScene);
        ASSERT_TRUE(fresh.Load("Sounds"));
        fresh.Step();
        SoundManager* m = fresh.world().Get<SoundManager>();
        m->PlayAudio(m->impactAS);
        m->PlayAudio(m->winAS);
        EXPECT_FALSE(m->mainAS->IsPlaying()) << saved;
        EXPECT_EQ(Playing(m->impactAS), 0) << saved;
        EXPECT_FALSE(m->winAS->IsPlaying()) << saved;
    }
}

TEST_F(SoundManagerTest, AFullGroupDropsARequestAndAFreedSourceTakesTheNext) {
    Start(1);
    g.Step();
    for (int i = 0; i < 4; ++i) sm->PlayAudio(sm->impactAS);  // the fourth is dropped
    EXPECT_EQ(Playing(sm->impactAS), 3);
    g.RunFor(0.2f);  // the impact clips last 0.08 s
    EXPECT_EQ(Playing(sm->impactAS), 0);
    sm->PlayAudio(sm->impactAS);
    EXPECT_TRUE(sm->impactAS[0]->IsPlaying());
    EXPECT_EQ(Playing(sm->impactAS), 1);
}

TEST_F(SoundManagerTest, GroupsWithAClipListDrawTheirClipAndOthersKeepTheirs) {
    Start(1);
    g.Step();
    std::set<const hw::AudioClip*> drawn;
    // The draw is the sound's own: with sound on or off, and whichever sources are
    // still playing, the battle's random numbers come out the same.
    const uint64_t gameRandom = g.world().Rng().State();
    for (int i = 0; i < 40; ++i) {
        sm->PlayAudio(sm->humanShoot);
        sm->PlayAudio(sm->impactAS);
        drawn.insert(sm->humanShoot[0]->Clip());
        sm->humanShoot[0]->Stop();
    }
    EXPECT_EQ(drawn.size(), 3u);
    EXPECT_EQ(g.world().Rng().State(), gameRandom);
    const hw::AudioClip* boom = sm->explosionAS[0]->Clip();
    sm->PlayAudio(sm->explosionAS);
    EXPECT_EQ(sm->explosionAS[0]->Clip(), boom);
}

TEST_F(SoundManagerTest, AnArrayThatIsNotOneOfTheGroupsPlaysNothing) {
    Start(1);
    g.Step();
    SoundManager::Group copy = sm->impactAS;  // the same sources, but not the manager's own array
    sm->PlayAudio(copy);
    EXPECT_EQ(Playing(sm->impactAS), 0);
}

}  // namespace
}  // namespace game
