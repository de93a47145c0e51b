// The melee attacker: the first strike on the arrival frame, one strike per
// attackRate after it, and no more strikes once the battle is lost.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/Animator.h"
#include "game/battle/GameController.h"
#include "game/core/EventManager.h"
#include "game/enemies/EnemyMelee.h"
#include "tests/game/battle/BattleScene.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

// The defaults (20 hit points every second) and a walk of 1 s to x = -2.6.
const char* kBrute = R"({ "name": "Brute", "tag": "Enemy",
  "components": [ { "type": "SpriteRenderer", "sprite": "sprites/enemy_brute.svg" } ],
  "behaviours": { "EnemyMelee": { "spriteRender": ".", "pointsAppear_AxisY": [-1.8],
      "destinationPoints_AxisX": [-2.6], "timeToMove": 1, "armAnim": "Arm" } },
  "children": [
    { "name": "Arm", "components": [
        { "type": "SpriteRenderer", "sprite": "sprites/enemy_brute_club_1.svg", "pivot": [1, 0.5] },
        { "type": "Animator", "default": "Idle", "parameters": ["Attack"],
          "clips": [ { "name": "Idle", "frames": ["sprites/enemy_brute_club_1.svg"] },
                     { "name": "Attack", "frames": ["sprites/enemy_brute_club_2.svg",
                                                    "sprites/enemy_brute_club_3.svg"], "loop": true } ],
          "transitions": [ { "from": "Idle", "to": "Attack", "when": { "Attack": true } },
                           { "from": "*", "to": "Idle", "when": { "Attack": false } } ] } ] },
    { "name": "Body", "tag": "Enemy", "layer": "Enemy",
      "components": [ { "type": "BoxCollider2D", "sensor": true, "size": [0.7, 1.1] } ],
      "behaviours": { "EnemyBody": { "hpBar": "../Bar", "HP": 160 } } },
    { "name": "Bar" } ] })";

// When each wall hit came, and for how much.
struct WallHits {
    explicit WallHits(World& w) : world(w) {
        subscription = Hub(w).OnHumanWallIsAttack.Subscribe(Bind<&WallHits::Hit>(this));
    }
    WallHits(const WallHits&) = delete;
    WallHits& operator=(const WallHits&) = delete;
    void Hit(int32_t damage) { hits.push_back({world.Clock().Now(), damage}); }
    World& world;
    std::vector<std::pair<float, int>> hits;
    hw::Subscription subscription;
};

struct MeleeBattle {
    MeleeBattle() {
        testing::BattleOptions o;
        // Level 1 opens with its tutorial, so no wave runs beside the brute.
        o.levels = {testing::LevelJson({{"NORMAL_ON_GROUND", 1, 1, 1}})};
        // A wall that outlasts every strike of these tests.
        o.wallHP = 10000;
        o.extraEntities =
            R"({ "template": "templates/brute.json", "name": "M", "active": false },)";
        g.WriteAsset("templates/brute.json", kBrute);
        g.WriteAsset("scenes/Melee.json", testing::BattleSceneJson(o));
        loaded = g.Load("Melee");
        if (!loaded) return;
        entity = g.Find("M");
        melee = entity->GetBehaviour<EnemyMelee>();
        melee->GetBoundCamera();
    }
    // Spawned at game time 4, so that it arrives on the first frame at or after 5.
    void SpawnAtFour() {
        g.RunUntil([&] { return g.Now() >= 4 - 1e-4f; }, 5);
        entity->SetActive(true);
    }
    bool Swinging() {
        auto* anim = g.Find("M/Arm")->GetComponent<hw::Animator>();
        return anim->GetBool(hw::Animator::Id("Attack"));
    }
    hw::test::GameWorld g;
    bool loaded = false;
    Entity* entity = nullptr;
    EnemyMelee* melee = nullptr;
};

constexpr float kFrame = hw::test::GameWorld::kFrame;

TEST(EnemyMeleeTest, StrikesOnItsArrivalFrameThenOnTheFirstFrameAfterEachFurtherSecond) {
    MeleeBattle b;
    ASSERT_TRUE(b.loaded);
    WallHits wall(b.g.world());
    b.SpawnAtFour();
    float arrival = -1;
    while (b.g.Now() < 9.5f) {
        b.g.Step();
        if (arrival < 0 && !b.melee->IsMoving()) arrival = b.g.Now();
    }
    ASSERT_GE(arrival, 5 - 1e-4f);
    ASSERT_LT(arrival, 5 + kFrame + 1e-4f);
    EXPECT_TRUE(b.Swinging());
    ASSERT_EQ(wall.hits.size(), 5u);  // about 5, 6, 7, 8 and 9
    EXPECT_EQ(wall.hits[0].first, arrival);
    for (std::size_t i = 0; i < wall.hits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wall.hits[i].second, 20);
        if (i == 0) continue;
        const float gap = wall.hits[i].first - wall.hits[i - 1].first;
        EXPECT_GE(gap, 1 - 1e-4f);
        EXPECT_LT(gap, 1 + kFrame - 1e-4f);
    }
}

TEST(EnemyMeleeTest, FrozenByTheLoseEventItStrikesNoMore) {
    struct Case {
        float loseAt;
        std::size_t strikesBefore;
        bool swinging;
    };
    // Lost while it walks (it stops mid-way), and while it strikes (its club keeps swinging).
    for (const Case c : {Case{4.5f, 0, false}, Case{6.5f, 2, true}}) {
        SCOPED_TRACE(c.loseAt);
        MeleeBattle b;
        ASSERT_TRUE(b.loaded);
        WallHits wall(b.g.world());
        b.SpawnAtFour();
        b.g.RunUntil([&] { return b.g.Now() >= c.loseAt; }, 10);
        Hub(b.g.world()).LoseLevel();
        const Vec3 at = b.entity->GetTransform().Position();
        b.g.RunFor(4);
        EXPECT_EQ(wall.hits.size(), c.strikesBefore);
        EXPECT_EQ(b.entity->GetTransform().Position(), at);
        EXPECT_FALSE(b.melee->CanAttack());
        EXPECT_EQ(b.Swinging(), c.swinging);
        if (c.strikesBefore == 0) {
            EXPECT_GT(at.x, -2.6f);
        }
        EXPECT_TRUE(b.entity->ActiveSelf());
    }
}

// Killed mid-swing and taken from its pool again: it walks in with its club down,
// and swings (and strikes) only once it has arrived anew.
TEST(EnemyMeleeTest, ANewLifeFromThePoolWalksInBeforeItSwings) {
    MeleeBattle b;
    ASSERT_TRUE(b.loaded);
    WallHits wall(b.g.world());
    b.SpawnAtFour();
    b.g.RunUntil([&] { return b.g.Now() >= 5.5f; }, 10);
    ASSERT_TRUE(b.Swinging());
    b.entity->SetActive(false);
    b.entity->SetActive(true);
    const std::size_t strikesBefore = wall.hits.size();
    auto* arm = b.g.Find("M/Arm")->GetComponent<hw::Animator>();
    b.g.Step();
    EXPECT_TRUE(b.melee->IsMoving());
    EXPECT_FALSE(b.Swinging());
    EXPECT_EQ(arm->CurrentClip(), "Idle");
    b.g.RunUntil([&] { return !b.melee->IsMoving(); }, 3);
    EXPECT_TRUE(b.Swinging());
    EXPECT_EQ(wall.hits.size(), strikesBefore + 1);
}

}  // namespace
}  // namespace game
