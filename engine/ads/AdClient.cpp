#include "engine/ads/AdClient.h"

#include <utility>

#include "engine/ads/AdNetwork.h"

namespace hw::ads {

AdClient::AdClient(AdNetwork& network) : network_(&network), id_(network.Register(this)) {}

AdClient::~AdClient() {
    if (network_) network_->Unregister(id_);
}

bool AdClient::Request(const AdRequest& request, std::string unitId) {
    if (!network_ || destroyed_ || loading_) return false;
    loading_ = true;
    network_->SendRequest(id_, request, std::move(unitId));
    return true;
}

void AdClient::Deliver(const detail::Notice& notice) {
    if (destroyed_) return;
    // State changes before the subscribers hear of it, so a handler that loads again or
    // shows at once sees the ad as it now is. Raising is the last thing we do: a handler may
    // destroy this object.
    switch (notice.kind) {
        case detail::NoticeKind::Loaded:
            loading_ = false;
            loaded_ = true;
            OnAdLoaded.Raise();
            return;
        case detail::NoticeKind::FailedToLoad:
            // An ad already in hand stays usable when a fresh load comes back empty.
            loading_ = false;
            OnAdFailedToLoad.Raise(notice.reason);
            return;
        default:
            OnNotice(notice);
            return;
    }
}

void AdClient::Detach() {
    network_ = nullptr;
    loading_ = false;
}

}  // namespace hw::ads
