// Once a battle has warmed its pools, a frame allocates nothing. The counter
// sees every form of operator new, on the test's thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <vector>

#include "engine/data/Json.h"
#include "engine/input/Input.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/battle/GameController.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

using testing::LevelJson;

// Counts the allocations made inside `frames` frames of `g`, frame by frame.
std::vector<long> CountFrames(hw::test::GameWorld& g, int frames) {
    std::vector<long> perFrame;
    perFrame.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        perFrame.push_back(hw::test::AllocationsIn([&] { g.Step(); }));
    }
    return perFrame;
}

TEST(AllocationTest, TheCountingAllocatorSeesAnAllocation) {
    std::vector<int>* p = nullptr;
    EXPECT_GE(hw::test::AllocationsIn([&] { p = new std::vector<int>(100); }), 2);
    delete p;
}

TEST(AllocationTest, AWarmBattleAllocatesNothingPerFrame) {
    testing::RegisterTestBehaviours();
    // A burst of every shooting kind at once fills the pools beyond what the
    // steady waves after it ever have in play together: more enemies, their
    // bullets, coins and effects. The steady waves are counted. The wall holds,
    // the gunner keeps the field clear, coins drop and vanish, effects end.
    const std::vector<testing::Wave> phases = {
        {"NORMAL_ON_GROUND", 0, 10, 0},     {"NORMAL_ON_AIR", 0, 8, 0},
        {"BIG_ON_GROUND", 0, 4, 0},         {"BIG_ON_AIR", 0, 4, 0},
        {"NORMAL_ON_GROUND", 25, 12, 1.2f}, {"NORMAL_ON_AIR", 0, 10, 1.2f},
        {"BIG_ON_GROUND", 0, 5, 2},         {"BIG_ON_AIR", 0, 5, 2}};
    testing::BattleOptions o;
    for (int i = 1; i <= 5; ++i)
        o.levels.push_back(i == 4 ? LevelJson(phases)
                                  : LevelJson({{"NORMAL_ON_GROUND", 100, 1, 0}}));
    o.wallHP = 100000;
    o.extraEntities = testing::TestGunnerJson();
    hw::test::GameWorld g;
    g.WriteAsset("scenes/Battle.json", testing::BattleSceneJson(o));
    g.prefs.SetInt("Level", 4);
    ASSERT_TRUE(g.Load("Battle"));
    GameController* gc = g.world().Get<GameController>();

    // The burst dealt with and the steady waves under way.
    ASSERT_TRUE(g.RunUntil([&] { return gc->TotalEnemies() >= 26 + 8; }, 300));
    ASSERT_GE(gc->TotalEnemiesDead(), 26) << "the gunner should keep up";
    const int deadBefore = gc->TotalEnemiesDead();
    const std::size_t entitiesBefore = g.world().Entities().size();
    std::vector<std::pair<Entity*, std::size_t>> pools;
    for (const auto& e : g.world().Entities())
        if (!e->Parent()) pools.push_back({e.get(), e->Children().size()});
    const std::vector<long> perFrame = CountFrames(g, 600);
    // Which pools grew, if any: a pool that grows in the counted frames was not warm.
    for (auto [pool, size] : pools)
        if (pool->Children().size() != size)
            ADD_FAILURE() << pool->Name() << " grew from " << size << " to "
                          << pool->Children().size();
    EXPECT_EQ(g.world().Entities().size(), entitiesBefore);

    long total = 0;
    int first = -1;
    for (std::size_t i = 0; i < perFrame.size(); ++i) {
        total += perFrame[i];
        if (perFrame[i] && first < 0) first = static_cast<int>(i);
    }
    EXPECT_EQ(total, 0) << "first allocating frame: " << first;
    EXPECT_GT(gc->TotalEnemiesDead(), deadBefore + 3)
        << "the counted frames saw kills, coins and effects";
}

// The game's own battle scene, with its HUD, gunner, helper, grenade and every
// enemy kind, played by the autoplayer through the pointer, on a level of a
// burst that warms the pools and steady waves after it.
TEST(AllocationTest, TheGamesOwnBattleSceneAllocatesNothingOnceWarm) {
    std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/scenes/GamePlay.json");
    std::stringstream text;
    text << in.rdbuf();
    hw::Json scene = hw::Json::parse(text.str());
    hw::Json phases = hw::Json::array();
    for (const EnemyKind& k : kEnemyKinds)
        phases.push_back({{"type", k.name}, {"timeDelay", 0}, {"enemyAmount", 4}, {"spawnRate", 0.3}});
    phases[0]["timeDelay"] = 2;
    for (int round = 0; round < 3; ++round)
        for (const EnemyKind& k : kEnemyKinds)
            phases.push_back({{"type", k.name},
                              {"timeDelay", round == 0 ? 20 : 0},
                              {"enemyAmount", 3},
                              {"spawnRate", 2.5}});
    bool found = false;
    for (hw::Json& e : scene["entities"])
        if (e.contains("behaviours") && e["behaviours"].contains("GameController")) {
            hw::Json& levels = e["behaviours"]["GameController"]["levels"];
            for (std::size_t i = 0; i < levels.size(); ++i) levels[i]["phases"] = phases;
            e["behaviours"]["GameController"]["wallHP"] = 100000;  // this battle is not to end
            found = true;
        }
    ASSERT_TRUE(found);

    hw::test::GameWorld g;
    g.WriteAsset("scenes/Warm.json", scene.dump(1));
    testing::BuyEverything(g.prefs);
    g.prefs.SetInt("Level", 4);
    ASSERT_TRUE(g.Load("Warm"));
    auto* input = g.world().Get<hw::Input>();
    ASSERT_NE(input, nullptr);
    AutoPlayer player(g.world(), *input, testing::BattleOnly());
    GameController* gc = g.world().Get<GameController>();
    ASSERT_NE(gc, nullptr);

    g.Step();
    // Effects and coins come in bursts of their own (a rain of five rockets, a
    // grenade in a crowd): their pools are filled beyond those at the start.
    EventManager& hub = Hub(g.world());
    for (int i = 0; i < 40; ++i)
        for (Events e :
             {Events::EXPLODE, Events::HUMAN_BULLET_COLLIDE, Events::ENEMY_BULLET_COLLIDE})
            hub.EffectEvent(e, {0, 10, 0});
    hub.SpawnCoinEvent(100, {0, 10, 0});
    for (const char* pool : {"Coin pack pool", "Explosion Pool", "Human Bullet Collide Effect Pool",
                             "Enemy Bullet Collide Effect Pool"})
        for (Entity* e : g.Find(pool)->Children()) e->SetActive(false);
    // The burst of enemies (ships count their small ones too) and the first
    // steady round, which ends some 75 s in.
    for (int f = 0; f < 60 * 80; ++f) {
        player.Update(false);
        g.Step();
    }
    const int deadBefore = gc->TotalEnemiesDead();
    std::vector<long> perFrame;
    perFrame.reserve(600);
    for (int f = 0; f < 600; ++f) {
        player.Update(false);
        perFrame.push_back(hw::test::AllocationsIn([&] { g.Step(); }));
    }
    long total = 0;
    int first = -1;
    for (std::size_t i = 0; i < perFrame.size(); ++i) {
        total += perFrame[i];
        if (perFrame[i] && first < 0) first = static_cast<int>(i);
    }
    EXPECT_EQ(total, 0) << "first allocating frame: " << first;
    EXPECT_GT(gc->TotalEnemiesDead(), deadBefore) << "the counted frames saw the battle go on";
}

}  // namespace
}  // namespace game
