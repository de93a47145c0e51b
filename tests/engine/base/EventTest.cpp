// The one event type of the engine and the game: the owner raises, anyone listens,
// and a handle never reaches an event that has gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Event.h"

namespace hw {
namespace {

struct Owner {
    Event<Owner, int> changed;
    Event<Owner, int> other;
    void Raise(int v) { changed.Raise(v); }
    void RaiseOther(int v) { other.Raise(v); }
};

struct Listener {
    std::vector<std::string>* trace;
    void Heard(int v) { trace->push_back("delegate " + std::to_string(v)); }
};

TEST(EventTest, DelegatesAndCallablesHearEachRaiseInTheOrderTheySubscribed) {
    Owner owner;
    std::vector<std::string> trace;
    Listener listener{&trace};
    const Subscription a = owner.changed.Subscribe([&](int v) { trace.push_back("first " + std::to_string(v)); });
    const Subscription b = owner.changed.Subscribe(Bind<&Listener::Heard>(&listener));
    Subscription c = owner.changed.Subscribe([&](int v) { trace.push_back("last " + std::to_string(v)); });
    owner.Raise(3);
    c.Release();
    owner.Raise(4);
    EXPECT_EQ(trace, (std::vector<std::string>{"first 3", "delegate 3", "last 3", "first 4", "delegate 4"}));
}

// A null handler costs a subscription nothing and a raise never calls it.
TEST(EventTest, AnEmptySubscriberIsNotAdded) {
    Owner owner;
    int heard = 0;
    const Subscription kept = owner.changed.Subscribe([&](int) { ++heard; });
    const Subscription none = owner.changed.Subscribe(std::function<void(int)>());
    void (*noFunction)(int) = nullptr;
    const Subscription noPointer = owner.changed.Subscribe(noFunction);
    const Subscription noDelegate = owner.changed.Subscribe(Delegate<int>());
    EXPECT_FALSE(none);
    EXPECT_FALSE(noPointer);
    EXPECT_FALSE(noDelegate);
    EXPECT_EQ(owner.changed.SubscriberCount(), 1u);
    owner.Raise(1);  // an empty std::function called would throw
    EXPECT_EQ(heard, 1);
}

// A subscriber that subscribes again from its call (an ad that asks for the next ad)
// is heard from the next raise on, not in the middle of this one.
TEST(EventTest, ASubscriberAddedDuringARaiseHearsOnlyTheNextOne) {
    Owner owner;
    std::vector<Subscription> late;
    std::vector<int> heard;
    const Subscription first = owner.changed.Subscribe([&](int v) {
        heard.push_back(v);
        if (late.empty())
            late.push_back(owner.changed.Subscribe([&](int w) { heard.push_back(-w); }));
    });
    owner.Raise(1);
    EXPECT_EQ(heard, (std::vector<int>{1}));
    owner.Raise(2);
    EXPECT_EQ(heard, (std::vector<int>{1, 2, -2}));
}

// An ad, the input or a player may go before whoever listens to it.
TEST(EventTest, AHandleThatOutlivesItsEventHoldsNothing) {
    auto owner = std::make_unique<Owner>();
    int heard = 0;
    Subscription handle = owner->changed.Subscribe([&](int) { ++heard; });
    EXPECT_TRUE(handle);
    owner->Raise(1);
    owner.reset();
    EXPECT_FALSE(handle);
    handle.Release();  // reaches nothing: under ASan a use after free would stop here
    Subscription moved = std::move(handle);
    moved = Subscription();
    EXPECT_EQ(heard, 1);
}

// A subscriber may destroy what raised the event (an ad closed from its own callback).
TEST(EventTest, ASubscriberThatDestroysTheEventSkipsTheRest) {
    auto owner = std::make_unique<Owner>();
    std::vector<std::string> trace;
    std::vector<Subscription> handles;
    handles.push_back(owner->changed.Subscribe([&](int) { trace.push_back("a"); }));
    handles.push_back(owner->changed.Subscribe([&](int) {
        trace.push_back("b");
        owner.reset();
    }));
    handles.push_back(owner->changed.Subscribe([&](int) { trace.push_back("c"); }));
    owner->Raise(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
    handles.clear();
    // The raise that ended early left its nesting as it found it: the next one, of an
    // event of the same kind, hears all its subscribers.
    Owner next;
    int heard = 0;
    const Subscription x = next.other.Subscribe([&](int) { ++heard; });
    const Subscription y = next.other.Subscribe([&](int v) {
        ++heard;
        if (v == 1) next.RaiseOther(2);  // a raise inside a raise
    });
    next.RaiseOther(1);
    EXPECT_EQ(heard, 4);
}

}  // namespace
}  // namespace hw
