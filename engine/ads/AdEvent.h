// A list of subscribers for one ad event. The network fires it from Pump on the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace hw::ads {

template <typename... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;
    ~AdEvent() { *alive_ = false; }

    void Add(Handler handler) {
        if (handler) handlers_.push_back(std::move(handler));
    }
    void Clear() { handlers_.clear(); }
    std::size_t Count() const { return handlers_.size(); }

    // Calls every subscriber in the order they were added. A subscriber may add more
    // subscribers (they hear the next firing) or destroy the ad that owns this event (the
    // rest are then skipped), so we walk a copy and watch a liveness flag.
    void Fire(const Args&... args) const {
        const std::vector<Handler> handlers = handlers_;
        const std::shared_ptr<bool> alive = alive_;
        for (const Handler& handler : handlers) {
            if (!*alive) return;
            handler(args...);
        }
    }

  private:
    std::vector<Handler> handlers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hw::ads
