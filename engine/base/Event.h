// One event: anyone may subscribe, only its owner raises it. A subscriber is an
// operation of an object (a Delegate, which costs nothing to keep or call) or any
// callable; each subscription is a Subscription handle that takes it off again. A
// behaviour subscribes through Behaviour::Subscribe, and the engine drops the handle
// when the behaviour is deactivated; anything else keeps the handle itself.
//
// A handle may outlive its event (an ad, the input or a player can go before whoever
// listens to it): the event leaves an anchor behind that tells the handle it is gone.
// A subscriber may destroy the event it hears: the subscribers after it are skipped.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Delegate.h"
#include "engine/base/Subscription.h"

namespace hw {

template <class Owner, class... A>
class Event {
  public:
    using Subscriber = Delegate<A...>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { *anchor_ = nullptr; }

    // A subscriber added twice is called twice; each handle takes off its own.
    // An empty one (a null delegate, function or function pointer) is not added: it
    // gets an empty handle, and a raise never stumbles on it.
    Subscription Subscribe(Subscriber s) {
        if (!s) return {};
        return Add({++lastId_, s, {}});
    }
    template <class F>
        requires(!std::is_convertible_v<F, Subscriber> && std::is_invocable_v<F&, A...>)
    Subscription Subscribe(F f) {
        std::function<void(A...)> callable(std::move(f));
        if (!callable) return {};
        return Add({++lastId_, {}, std::move(callable)});
    }
    std::size_t SubscriberCount() const { return subs_.size(); }
    // Room for `count` subscribers at once, so that subscribing (and raising) up
    // to that many allocates nothing.
    void Reserve(std::size_t count) {
        subs_.reserve(count);
        ReserveBuffers(count);
    }

  private:
    friend Owner;
    struct Entry {
        uint64_t id;
        Subscriber call;
        std::function<void(A...)> callable;  // when the subscriber is no Delegate
    };

    Subscription Add(Entry e) {
        subs_.push_back(std::move(e));
        ReserveBuffers(subs_.size());
        return Subscription(std::shared_ptr<void>(anchor_), lastId_, &Event::Drop);
    }

    // Calls every subscriber present when the raise began, in subscription order,
    // whatever they subscribe or unsubscribe meanwhile. The list read is copied
    // into a buffer kept per nesting depth, so a warm raise allocates nothing.
    // The buffers are shared by every event of this owner and signature, and a
    // subscriber may raise another one: they sit in a deque, which never moves a
    // buffer when a deeper raise adds one, so the outer raise keeps reading its own list.
    void Raise(A... a) {
        if (subs_.empty()) return;
        std::deque<std::vector<Entry>>& buffers = Buffers();
        static thread_local std::size_t depth = 0;
        if (buffers.size() <= depth) buffers.resize(depth + 1);
        std::vector<Entry>& snapshot = buffers[depth];
        snapshot.clear();
        for (const Entry& e : subs_) snapshot.push_back(e);
        // Kept for the raise: a subscriber that destroys this event leaves it null.
        const std::shared_ptr<Event*> anchor = anchor_;
        struct Depth {
            std::size_t& d;
            explicit Depth(std::size_t& depthRef) : d(depthRef) { ++d; }
            ~Depth() { --d; }
        } deeper(depth);
        for (std::size_t i = 0; i < snapshot.size() && *anchor; ++i) {
            if (snapshot[i].call)
                snapshot[i].call(a...);
            else
                snapshot[i].callable(a...);
        }
        snapshot.clear();
    }
    static std::deque<std::vector<Entry>>& Buffers() {
        static thread_local std::deque<std::vector<Entry>> buffers;
        return buffers;
    }
    // The buffers of the first few depths are made with the subscriptions, so that
    // the first raise in the middle of a battle finds them ready.
    static void ReserveBuffers(std::size_t count) {
        constexpr std::size_t kReadyDepths = 4;
        std::deque<std::vector<Entry>>& buffers = Buffers();
        if (buffers.size() < kReadyDepths) buffers.resize(kReadyDepths);
        for (std::size_t d = 0; d < kReadyDepths; ++d)
            if (buffers[d].capacity() < count) buffers[d].reserve(count);
    }
    static void Drop(void* anchor, uint64_t id) {
        Event* self = *static_cast<Event**>(anchor);
        if (!self) return;
        std::vector<Entry>& subs = self->subs_;
        for (std::size_t i = 0; i < subs.size(); ++i)
            if (subs[i].id == id) {
                subs.erase(subs.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }

    std::vector<Entry> subs_;
    uint64_t lastId_ = 0;
    std::shared_ptr<Event*> anchor_ = std::make_shared<Event*>(this);
};

}  // namespace hw
