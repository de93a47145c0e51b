#include "engine/ads/RewardBasedVideoAd.h"

#include <utility>

#include "engine/ads/AdNetwork.h"

namespace hw::ads {

void RewardBasedVideoAd::LoadAd(const AdRequest& request, std::string unitId) {
    const std::string sent = unitId;
    if (Request(request, std::move(unitId))) unitId_ = sent;
}

void RewardBasedVideoAd::Show() {
    if (!loaded_ || !network_) return;
    if (!network_->BeginShowing(id_, Showing::Kind::RewardedVideo, unitId_)) return;
    loaded_ = false;
    network_->Post(id_, detail::NoticeKind::Opening);
    network_->Post(id_, detail::NoticeKind::Started);
}

void RewardBasedVideoAd::OnNotice(const detail::Notice& notice) {
    switch (notice.kind) {
        case detail::NoticeKind::Opening:
            OnAdOpening.Raise();
            return;
        case detail::NoticeKind::Started:
            OnAdStarted.Raise();
            return;
        case detail::NoticeKind::Rewarded:
            OnAdRewarded.Raise(notice.reward);
            return;
        case detail::NoticeKind::Closed:
            OnAdClosed.Raise();
            return;
        case detail::NoticeKind::LeavingApplication:
            OnAdLeavingApplication.Raise();
            return;
        default:
            return;
    }
}

}  // namespace hw::ads
