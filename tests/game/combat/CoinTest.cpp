// Dropped coins: the jump out of the enemy, the finger that sends them to the
// collection point, the count on arrival, and the coins nobody touched.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/Random.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/battle/GameController.h"
#include "game/combat/SingleCoin.h"
#include "game/core/EventManager.h"
#include "tests/game/combat/PlayerSide.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

class CoinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g.prefs.SetInt("Level", 4);
        g.WriteAsset("scenes/Play.json", testing::PlayerSideScene());
        ASSERT_TRUE(g.Load("Play"));
        g.Step();
        gc = g.world().Get<GameController>();
        ASSERT_NE(gc, nullptr);
    }
    // Drops coins as a dying enemy does; returns the ones that came out.
    std::vector<SingleCoin*> Drop(int count, Vec3 at) {
        Hub(g.world()).SpawnCoinEvent(count, at);
        std::vector<SingleCoin*> out;
        for (SingleCoin* c : g.world().FindBehaviours<SingleCoin>())
            if (c->GetEntity().ActiveSelf()) out.push_back(c);
        return out;
    }
    Vec2 At(SingleCoin* c) {
        const Vec3 p = c->GetEntity().GetTransform().Position();
        return {p.x, p.y};
    }
    // Keeps the finger on the coin until it is on its way, then lifts it.
    void Touch(SingleCoin* c) {
        g.PressAt(At(c));
        for (int i = 0; i < 10 && !c->IsMoving(); ++i) {
            g.MoveTo(At(c));
            g.Step();
        }
        ASSERT_TRUE(c->IsMoving());
        g.MoveTo({2, -1});
        g.Step();
        g.Release();
    }

    hw::test::GameWorld g;
    GameController* gc = nullptr;
};

TEST_F(CoinTest, LaunchDrawsUpwardThenSidewaysThenTheSide) {
    // The three draws, in their order, from the game's random source.
    hw::Random expected = g.world().Rng();
    std::vector<SingleCoin*> coins = Drop(1, {1, 0, 0});
    ASSERT_EQ(coins.size(), 1u);
    const float v = expected.Range(4.0f, 7.0f), h = expected.Range(0.75f, 2.0f),
                s = expected.Range(0.0f, 1.0f);
    const Vec2 got = coins[0]->GetEntity().GetComponent<hw::Rigidbody2D>()->Velocity();
    EXPECT_FLOAT_EQ(got.y, v);
    EXPECT_FLOAT_EQ(got.x, s > 0.5f ? -h : h);

    // Over many coins: always within the ranges, both ways.
    coins[0]->GetEntity().SetActive(false);
    coins = Drop(200, {1, 0, 0});
    ASSERT_EQ(coins.size(), 200u);
    int left = 0;
    for (SingleCoin* c : coins) {
        const Vec2 vel = c->GetEntity().GetComponent<hw::Rigidbody2D>()->Velocity();
        EXPECT_GE(vel.y, 4.0f);
        EXPECT_LE(vel.y, 7.0f);
        EXPECT_GE(std::fabs(vel.x), 0.75f);
        EXPECT_LE(std::fabs(vel.x), 2.0f);
        left += vel.x < 0;
    }
    EXPECT_GT(left, 60);
    EXPECT_LT(left, 140);
}

TEST_F(CoinTest, ATouchedCoinFliesToTheCollectionPointInTimeToMoveAndCountsOnce) {
    SingleCoin* coin = Drop(1, {1, 0, 0}).at(0);
    g.RunFor(0.3f);
    const float before = gc->CurrentCoin();
    Touch(coin);
    const float started = g.Now() - 2 * hw::test::GameWorld::kFrame;
    ASSERT_TRUE(g.RunUntil([&] { return !coin->GetEntity().ActiveSelf(); }, 2));
    EXPECT_NEAR(g.Now() - started, coin->TimeToMove(), 1.5f * hw::test::GameWorld::kFrame);
    EXPECT_FLOAT_EQ(gc->CurrentCoin(), before + 2);
    g.RunFor(6);
    EXPECT_FLOAT_EQ(gc->CurrentCoin(), before + 2) << "counted once";
}

TEST_F(CoinTest, AnUntouchedCoinVanishesAfterFiveSecondsUncounted) {
    SingleCoin* coin = Drop(1, {1, 0, 0}).at(0);
    const float dropped = g.Now();
    ASSERT_TRUE(g.RunUntil([&] { return !coin->GetEntity().ActiveSelf(); }, 6));
    EXPECT_NEAR(g.Now() - dropped, SingleCoin::kLifetime, 1.5f * hw::test::GameWorld::kFrame);
    EXPECT_FLOAT_EQ(gc->CurrentCoin(), 0);
}

TEST_F(CoinTest, ACoinTouchedJustBeforeItsTimeIsStillCounted) {
    SingleCoin* coin = Drop(1, {1, 2.5f, 0}).at(0);
    // Held up where the finger will find it: no bouncing about on the ground.
    coin->GetEntity().GetComponent<hw::Rigidbody2D>()->SetGravityScale(0);
    coin->GetEntity().GetComponent<hw::Rigidbody2D>()->SetVelocity({0, 0});
    g.RunFor(4.85f);
    ASSERT_TRUE(coin->GetEntity().ActiveSelf());
    Touch(coin);
    g.RunFor(1);
    EXPECT_FALSE(coin->GetEntity().ActiveSelf());
    EXPECT_FLOAT_EQ(gc->CurrentCoin(), 2);
}

}  // namespace
}  // namespace game
