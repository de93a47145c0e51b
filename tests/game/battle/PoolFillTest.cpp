// A battle fills its pools before its first frame with as many clones as its
// level can have in use at once, and then clones nothing more.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/EntityPool.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/battle/GameController.h"
#include "game/combat/Helper.h"
#include "game/combat/Player.h"
#include "game/enemies/EnemyShip.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

std::size_t Made(const hw::EntityPool& pool) {
    return pool.Clones().size() + pool.Spares().size();
}

// A pool's clones in the order it hands them out: those handed out, then the
// spares, the next of which is the last.
std::vector<Entity*> InOrder(const hw::EntityPool& pool) {
    std::vector<Entity*> out = pool.Clones();
    out.insert(out.end(), pool.Spares().rbegin(), pool.Spares().rend());
    return out;
}

// How many clones every pool of the battle holds, the enemies' own pools of
// bullets and mini enemies included, each under a name that says whose it is.
std::vector<std::pair<std::string, std::size_t>> EveryPool(GameController& gc, hw::World& world) {
    std::vector<std::pair<std::string, std::size_t>> out;
    auto gunner = [&](const std::string& who, const Shootable& s) {
        out.push_back({who + " bullets", Made(s.Bullets())});
    };
    out.push_back({"sparks", Made(gc.HumanHitPool())});
    out.push_back({"hits", Made(gc.EnemyHitPool())});
    out.push_back({"explosions", Made(gc.ExplosionPool())});
    out.push_back({"coins", Made(gc.CoinPool())});
    for (Player* p : world.FindBehaviours<Player>()) gunner("player", *p);
    if (auto* h = gc.helper ? gc.helper->GetBehaviour<Helper>() : nullptr) gunner("helper", *h);
    for (int t = 0; t < kEnemyKindCount; ++t) {
        const hw::EntityPool* pool = gc.EnemyPool(static_cast<EnemyType>(t));
        const std::string kind = "kind " + std::to_string(t);
        out.push_back({kind, Made(*pool)});
        int n = 0;
        for (Entity* e : InOrder(*pool)) {
            const std::string who = kind + " #" + std::to_string(n++);
            if (auto* s = e->GetBehaviour<Shootable>()) gunner(who, *s);
            auto* ship = e->GetBehaviour<EnemyShip>();
            if (!ship) continue;
            out.push_back({who + " mini enemies", Made(ship->MiniEnemies())});
            int m = 0;
            for (Entity* mini : InOrder(ship->MiniEnemies()))
                if (auto* s = mini->GetBehaviour<Shootable>())
                    gunner(who + " mini #" + std::to_string(m++), *s);
        }
    }
    return out;
}

std::size_t Find(const std::vector<std::pair<std::string, std::size_t>>& pools, const std::string& name) {
    for (const auto& [n, count] : pools)
        if (n == name) return count;
    ADD_FAILURE() << "no pool " << name;
    return 0;
}

// The last level of the game's table, with every upgrade bought, played to its
// end by the autoplayer. What it can have in use at once, worked out by hand from
// the level table and the templates. The view is 10 by 6 units: a bullet flies at
// most its diagonal and one unit more, 12.66 units. A gunner fires at most once a
// frame and a bullet that leaves the view is seen up to a frame late, counted as
// 1/30 s. A gunner's bullets in flight within a time T: (whole shots in
// T + 1/30 s, plus one) times the bullets of a shot.
//  - Enemies: every one the level sends, by kind (60 in all).
//  - Bullets: the player, 0.35 s apart, 3 a shot, 12 units/s, 1.06 s in flight:
//    4 shots, 12. The helper, 0.3 s, 2 a shot: 4 shots, 8. A rifleman (1.6 s,
//    7 units/s, 1.81 s): 2. A drone (1.2 s, 2 a shot): 4. A rocket gunner (2.8 s,
//    5 units/s, 2.53 s): 1. A gunship (3.2 s, 2 a shot): 2. A paratrooper: 2.
//  - Mini enemies: the ships are sent 37.48 s and 67.37 s in, arrive 4 s later and
//    drop 2 every 6 s until the level's last send at 71.06 s: 5 waves and 1, 12 in
//    the level. The first ship may carry both lives, 12; the second, needed only
//    while the first is in play, the second life, 2.
//  - Coins, every kill's: 37 x 2 + 4 x 4 + 5 x 3 + 6 x 2 + 4 x 2 + 2 x 5 + 2 x 8
//    + 12 x 1 = 163.
//  - Sparks last 3/16 s: the player's bullets in flight within 1.06 + 0.19 s, 12,
//    and the helper's, 10: 22.
//  - Hits (3/16 s): 37 riflemen x 2, 4 drones x 4 and 12 paratroopers x 2: 114.
//  - Explosions (7/16 s): one per enemy life, 60 + 12, the five rockets and the
//    grenade, and 4 rocket gunners x 2 and 2 gunships x 2 rockets: 90.
TEST(PoolFillTest, TheLastLevelHoldsWhatItCanUseAtOnceAndClonesNothingMore) {
    hw::test::GameWorld g;
    testing::BuyEverything(g.prefs);
    g.prefs.SetInt("Level", 15);
    ASSERT_TRUE(g.Load("GamePlay"));
    auto* input = g.world().Get<hw::Input>();
    ASSERT_NE(input, nullptr);
    AutoPlayer player(g.world(), *input, testing::BattleOnly());
    player.Update(false);
    g.Step();
    GameController* gc = g.world().Get<GameController>();
    ASSERT_NE(gc, nullptr);
    ASSERT_EQ(gc->CurrentLevel(), 15);
    ASSERT_EQ(gc->LevelCount(), 15) << "the expected counts below are the last level's";

    const auto start = EveryPool(*gc, g.world());
    struct Expected {
        const char* pool;
        std::size_t count;
    };
    const Expected expected[] = {
        {"kind 0", 37}, {"kind 1", 4}, {"kind 2", 5}, {"kind 3", 6}, {"kind 4", 4},
        {"kind 5", 2},  {"kind 6", 2}, {"player bullets", 12}, {"helper bullets", 8},
        {"kind 0 #0 bullets", 2},  {"kind 0 #36 bullets", 2}, {"kind 1 #3 bullets", 1},
        {"kind 4 #0 bullets", 4},  {"kind 5 #1 bullets", 2},  {"kind 6 #0 mini enemies", 12},
        {"kind 6 #1 mini enemies", 2}, {"kind 6 #0 mini #11 bullets", 2},
        {"coins", 163}, {"sparks", 22}, {"hits", 114}, {"explosions", 90}};
    for (const Expected& e : expected) EXPECT_EQ(Find(start, e.pool), e.count) << e.pool;

    bool won = false;
    for (int f = 0; f < 60 * 300 && !won; ++f) {
        player.Update(false);
        g.Step();
        won = gc->LevelWon();
    }
    ASSERT_TRUE(won) << "the battle is played to its end: " << gc->TotalEnemiesDead() << " of "
                     << gc->TotalEnemies() << " dead, wall " << gc->WallHP();
    EXPECT_EQ(gc->TotalEnemiesDead(), gc->TotalEnemies());
    EXPECT_GT(gc->TotalEnemies(), 60) << "the ships dropped mini enemies";
    // What was handed out, for the record: the pools were used, not only made.
    std::size_t handedOut = gc->CoinPool().Clones().size() + gc->ExplosionPool().Clones().size();
    EXPECT_GT(handedOut, 10u);
    EXPECT_EQ(EveryPool(*gc, g.world()), start) << "no pool cloned in the battle";
}

}  // namespace
}  // namespace game
