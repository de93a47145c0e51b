// What every ad object shares with the network: an id that the network's queues carry instead
// of a pointer (an ad may be destroyed while its request is out), and the loaded/loading state
// that an answer changes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ads/AdTypes.h"
#include "engine/base/Event.h"

namespace hw::ads {

class AdNetwork;
class AdRequest;

namespace detail {

enum class NoticeKind {
    Loaded,
    FailedToLoad,
    Opening,
    Started,
    Rewarded,
    Closed,
    LeavingApplication
};

// One queued event for one ad, waiting for Pump.
struct Notice {
    std::uint64_t target = 0;
    NoticeKind kind = NoticeKind::Loaded;
    std::string reason;
    Reward reward;
};

}  // namespace detail

class AdClient {
  public:
    AdClient(const AdClient&) = delete;
    AdClient& operator=(const AdClient&) = delete;

    // The ad's events are raised only from the network's Pump, on the main thread at the
    // start of a frame, never from the network's worker. Keep the handle a subscription
    // returns for as long as it should hear; a handle that outlives its ad holds nothing.
    Event<AdClient> OnAdLoaded;
    Event<AdClient, const std::string&> OnAdFailedToLoad;

    bool IsLoaded() const { return loaded_; }
    // A request is out and unanswered. Further loads wait for its answer rather than piling
    // up, so a game that asks every frame still costs one request per answer.
    bool IsLoading() const { return loading_; }

  protected:
    explicit AdClient(AdNetwork& network);
    ~AdClient();

    // Sends a load unless one is already out (or the ad is destroyed); true if it went.
    bool Request(const AdRequest& request, std::string unitId);

    AdNetwork* network_;  // null once the network has gone away
    std::uint64_t id_ = 0;
    bool loaded_ = false;
    bool loading_ = false;
    bool destroyed_ = false;

  private:
    friend class AdNetwork;
    void Deliver(const detail::Notice& notice);
    // Everything after loading: opening, started, rewarded, closed...
    virtual void OnNotice(const detail::Notice&) {}
    void Detach();
};

}  // namespace hw::ads
