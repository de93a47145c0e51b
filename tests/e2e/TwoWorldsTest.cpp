// Nothing of a game lives outside its world: two worlds playing the same seed
// side by side, their frames interleaved, play the same game as one playing it
// alone (the event hub, the battle controller, the HUD, the menu and the ads'
// counter are each world's own).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input/Input.h"
#include "game/autoplay/AutoPlayer.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

struct Play {
    explicit Play(uint64_t seed) : g(seed) {
        loaded = g.Load("Menu");
        AutoPlayer::Settings s;
        s.seed = seed;
        player = std::make_unique<AutoPlayer>(g.world(), *g.world().Get<hw::Input>(), s);
    }
    bool Done() const { return player->Reports().size() >= kBattles; }
    void Frame() {
        if (Done()) return;
        player->Update(false);
        g.Step();
        hashes.push_back(g.world().StateHash());
    }
    static constexpr std::size_t kBattles = 3;
    hw::test::GameWorld g;
    bool loaded = false;
    std::unique_ptr<AutoPlayer> player;
    std::vector<uint32_t> hashes;  // after every frame
};

constexpr int kFrameLimit = 60 * 120;

TEST(TwoWorldsTest, OneSeedPlayedInTwoWorldsAtOnceHashesAsItDoesAlone) {
    constexpr uint64_t kSeed = 3;
    Play alone(kSeed);
    ASSERT_TRUE(alone.loaded);
    for (int f = 0; f < kFrameLimit && !alone.Done(); ++f) alone.Frame();
    ASSERT_TRUE(alone.Done()) << "the lone world did not finish its battles";

    Play a(kSeed), b(kSeed);
    ASSERT_TRUE(a.loaded && b.loaded);
    // b runs a frame behind a, so each of a's frames sees b's state half a frame
    // older: anything shared between them would show.
    a.Frame();
    for (int f = 0; f < kFrameLimit && !(a.Done() && b.Done()); ++f) {
        b.Frame();
        a.Frame();
    }
    ASSERT_TRUE(a.Done() && b.Done());
    ASSERT_EQ(a.hashes.size(), alone.hashes.size());
    ASSERT_EQ(b.hashes.size(), alone.hashes.size());
    for (std::size_t i = 0; i < alone.hashes.size(); ++i) {
        ASSERT_EQ(a.hashes[i], alone.hashes[i]) << "frame " << i;
        ASSERT_EQ(b.hashes[i], alone.hashes[i]) << "frame " << i;
    }
    for (std::size_t k = 0; k < Play::kBattles; ++k) {
        const BattleReport &x = a.player->Reports()[k], &y = b.player->Reports()[k];
        EXPECT_TRUE(x.victory && y.victory) << "battle " << k + 1;
        EXPECT_EQ(x.level, y.level);
        EXPECT_EQ(x.score, y.score);
        EXPECT_EQ(x.coins, y.coins);
        EXPECT_EQ(x.wall, y.wall);
    }
}

}  // namespace
}  // namespace game
