#include "engine/ads/InterstitialAd.h"

#include <utility>

#include "engine/ads/AdNetwork.h"

namespace hw::ads {

InterstitialAd::InterstitialAd(AdNetwork& network, std::string unitId)
    : AdClient(network), unitId_(std::move(unitId)) {}

InterstitialAd::~InterstitialAd() {
    Destroy();
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    Request(request, unitId_);
}

void InterstitialAd::Show() {
    if (destroyed_ || !loaded_ || !network_) return;
    if (!network_->BeginShowing(id_, Showing::Kind::Interstitial, unitId_)) return;
    loaded_ = false;
    network_->Post(id_, detail::NoticeKind::Opening);
}

void InterstitialAd::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    loaded_ = false;
    loading_ = false;
    if (network_) network_->DropShowing(id_);
}

void InterstitialAd::OnNotice(const detail::Notice& notice) {
    switch (notice.kind) {
        case detail::NoticeKind::Opening:
            OnAdOpening.Raise();
            return;
        case detail::NoticeKind::Closed:
            OnAdClosed.Raise();
            return;
        default:
            return;
    }
}

}  // namespace hw::ads
