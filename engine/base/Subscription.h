// The handle of one subscription: dropping it (or letting it go out of scope)
// takes the subscriber off the event. Behaviours keep theirs in the engine, which
// drops them when the behaviour is deactivated, as it stops its routines. A handle
// whose event has gone holds nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace hw {

class [[nodiscard]] Subscription {
  public:
    // Takes the subscriber numbered `id` off the event `anchor` stands for; nothing
    // when the event has gone (the anchor then holds null) or the subscriber has.
    using Drop = void (*)(void* anchor, uint64_t id);

    Subscription() = default;
    Subscription(const std::shared_ptr<void>& anchor, uint64_t id, Drop drop)
        : anchor_(anchor), id_(id), drop_(drop) {}
    Subscription(Subscription&& o) noexcept
        : anchor_(std::exchange(o.anchor_, {})), id_(o.id_), drop_(o.drop_) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Release();
            anchor_ = std::exchange(o.anchor_, {});
            id_ = o.id_;
            drop_ = o.drop_;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Release(); }

    void Release() {
        const std::weak_ptr<void> held = std::exchange(anchor_, {});
        if (const std::shared_ptr<void> anchor = held.lock()) drop_(anchor.get(), id_);
    }
    explicit operator bool() const { return !anchor_.expired(); }

  private:
    std::weak_ptr<void> anchor_;
    uint64_t id_ = 0;
    Drop drop_ = nullptr;
};

}  // namespace hw
