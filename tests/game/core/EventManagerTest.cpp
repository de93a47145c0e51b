#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/Common.h"
#include "game/core/EventManager.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

// A listener that records what reached it and can misbehave on purpose.
class Listener : public Behaviour {
  public:
    std::vector<std::string>* trace = nullptr;
    bool deactivateOnLose = false;
    bool raiseLoseOnHit = false;
    bool raiseCoinOnHand = false;
    // Released by the engine on deactivation: no hand-written unsubscription.
    void OnActivated() override { Subscribe(Hub().OnLoseLevel, Bind<&Listener::Lose>(this)); }
    void Lose() {
        trace->push_back(GetEntity().Name() + ":lose");
        if (deactivateOnLose) GetEntity().SetActive(false);
    }
    void Hit(int32_t damage) {
        trace->push_back(GetEntity().Name() + ":hit " + std::to_string(damage));
        if (raiseLoseOnHit) Hub().LoseLevel();
    }
    void Effect(Events kind, Vec3) {
        trace->push_back(GetEntity().Name() + ":effect " + std::to_string(int(kind)));
    }
    void Hand() {
        trace->push_back(GetEntity().Name() + ":hand");
        if (raiseCoinOnHand) Hub().PlayerGetCoin();
    }
    void Coin() { trace->push_back(GetEntity().Name() + ":coin"); }
    EventManager& Hub() { return EventManager::Of(GetWorld()); }
};

struct EventManagerTest : ::testing::Test {
    hw::test::GameWorld g;
    std::vector<std::string> trace;
    Listener* Make(const char* name) {
        Entity* e = g.world().CreateEntity(name);
        e->SetActive(false);
        auto& l = e->Add<Listener>();
        l.trace = &trace;
        e->SetActive(true);
        return &l;
    }
    EventManager& hub = EventManager::Of(g.world());
};

TEST_F(EventManagerTest, ARaiseCallsEverySubscriberItReadEvenWhenOneLeaves) {
    Listener* a = Make("a");
    Make("b");
    a->deactivateOnLose = true;
    hub.LoseLevel();
    EXPECT_EQ(trace, (std::vector<std::string>{"a:lose", "b:lose"}));
    trace.clear();
    hub.LoseLevel();
    EXPECT_EQ(trace, (std::vector<std::string>{"b:lose"}));
}

TEST_F(EventManagerTest, NestedRaisesFollowTheSameRules) {
    Listener* a = Make("a");
    Make("b");
    a->raiseLoseOnHit = true;
    hw::Subscription hit = hub.OnHumanWallIsAttack.Subscribe(Bind<&Listener::Hit>(a));
    hub.HumanIsAttacked(35);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:hit 35", "a:lose", "b:lose"}));
}

// Events of one signature share the raise buffers: the nested raise must not move
// the list the outer raise is still reading.
TEST_F(EventManagerTest, ANestedRaiseOfTheSameSignatureLeavesTheOuterListIntact) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    a->raiseCoinOnHand = true;
    hw::Subscription subs[] = {hub.OnHandDown.Subscribe(Bind<&Listener::Hand>(a)),
                               hub.OnHandDown.Subscribe(Bind<&Listener::Hand>(b)),
                               hub.OnGetCoin.Subscribe(Bind<&Listener::Coin>(a)),
                               hub.OnGetCoin.Subscribe(Bind<&Listener::Coin>(b))};
    hub.PlayerHandEvent(Events::HAND_DOWN);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:hand", "a:coin", "b:coin", "b:hand"}));
}

TEST_F(EventManagerTest, DispatchOnlyTheKindsEachRaiseHandles) {
    Listener* a = Make("a");
    hw::Subscription hand = hub.OnHandDown.Subscribe(Bind<&Listener::Hand>(a));
    hw::Subscription effect = hub.OnSpawnEffect.Subscribe(Bind<&Listener::Effect>(a));
    hub.PlayerHandEvent(Events::HELPER_DETECT_ENEMY);
    hub.HelperEvent(Events::HAND_DOWN, nullptr);
    hub.EffectEvent(Events::LOSE, {1, 2, 0});  // passed on unchanged
    hub.PlayerHandEvent(Events::HAND_DOWN);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:effect 7", "a:hand"}));
}

TEST_F(EventManagerTest, AHandleTakesOffItsOwnSubscriptionOnceAndIgnoresStrangers) {
    Listener* a = Make("a");
    Listener* stranger = Make("stranger");
    const std::size_t before = hub.OnHandUp.SubscriberCount();
    hw::Subscription first = hub.OnHandUp.Subscribe(Bind<&Listener::Hand>(a));
    hw::Subscription second = hub.OnHandUp.Subscribe(Bind<&Listener::Hand>(a));
    hub.OnHandUp.Subscribe(Bind<&Listener::Hand>(stranger)).Release();
    hw::Subscription().Release();  // an empty handle holds nothing
    hub.PlayerHandEvent(Events::HAND_UP);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:hand", "a:hand"}));  // added twice, called twice
    first.Release();
    first.Release();  // a second release takes off nothing more
    EXPECT_EQ(hub.OnHandUp.SubscriberCount(), before + 1);
    hw::Subscription moved = std::move(second);
    second.Release();  // the moved-from handle no longer holds it
    EXPECT_EQ(hub.OnHandUp.SubscriberCount(), before + 1);
    moved = hw::Subscription();  // replacing a handle releases what it held
    EXPECT_EQ(hub.OnHandUp.SubscriberCount(), before);
}

// The engine drops a behaviour's subscriptions when it is switched off, and the
// next activation subscribes afresh: never twice, never left behind.
TEST_F(EventManagerTest, DeactivationReleasesABehavioursSubscriptions) {
    const std::size_t before = hub.OnLoseLevel.SubscriberCount();
    Listener* a = Make("a");
    Make("b");
    EXPECT_EQ(hub.OnLoseLevel.SubscriberCount(), before + 2);
    a->GetEntity().SetActive(false);
    EXPECT_EQ(hub.OnLoseLevel.SubscriberCount(), before + 1);
    hub.LoseLevel();
    EXPECT_EQ(trace, (std::vector<std::string>{"b:lose"}));
    a->GetEntity().SetActive(true);
    a->GetEntity().SetActive(false);
    a->GetEntity().SetActive(true);
    EXPECT_EQ(hub.OnLoseLevel.SubscriberCount(), before + 2);
    trace.clear();
    hub.LoseLevel();
    EXPECT_EQ(trace, (std::vector<std::string>{"b:lose", "a:lose"}));  // a joined again last
}

TEST_F(EventManagerTest, AnUnloadedSceneLeavesNoSubscriber) {
    const std::size_t before = hub.OnLoseLevel.SubscriberCount();
    Make("a");
    Make("b");
    EXPECT_EQ(hub.OnLoseLevel.SubscriberCount(), before + 2);
    g.world().UnloadScene();
    EXPECT_EQ(hub.OnLoseLevel.SubscriberCount(), before);
}

}  // namespace
}  // namespace game
