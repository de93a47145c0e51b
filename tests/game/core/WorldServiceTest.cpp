/*
 * Checks that looking up GameController by type gives the first live instance, that a second one
 * is only logged, and that the lookup turns null once the first is destroyed.
 */
#include <gtest/gtest.h>

#include "game/battle/GameController.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

TEST(WorldServiceTest, ASecondInstanceIsLoggedAndTheFirstStaysRegistered) {
    hw::test::GameWorld g;
    Entity* first = g.world().NewEntity("first");
    auto& a = first->Add<GameController>();
    g.world().MakeLiveAll({first});
    EXPECT_EQ(g.world().Get<GameController>(), &a);

    Entity* second = g.world().NewEntity("second");
    second->Add<GameController>();
    g.world().MakeLiveAll({second});
    EXPECT_TRUE(g.GetLog().Contains(
        "Trying to instantiate a second instance of singleton class GameController"));
    EXPECT_EQ(g.world().Get<GameController>(), &a);

    // The duplicate goes first: its removal must not clear the entry that still belongs to the
    // other entity.
    g.world().Destroy(second);
    g.Step();
    EXPECT_EQ(g.world().Get<GameController>(), &a);
    g.world().Destroy(first);
    g.Step();
    EXPECT_EQ(g.world().Get<GameController>(), nullptr);
}

TEST(WorldServiceTest, RemovingTheFirstEmptiesInstanceWhileTheSecondLives) {
    hw::test::GameWorld g;
    Entity* first = g.world().NewEntity("first");
    first->Add<GameController>();
    Entity* second = g.world().NewEntity("second");
    second->Add<GameController>();
    g.world().MakeLiveAll({first, second});
    g.world().Destroy(first);
    g.Step();
    // Null proves two things: `first` held the entry, and the surviving `second` is not promoted
    // into it.
    EXPECT_EQ(g.world().Get<GameController>(), nullptr);
}

}  // namespace
}  // namespace game
