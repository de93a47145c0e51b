#include "engine/ads/BannerView.h"

#include <utility>

#include "engine/ads/AdNetwork.h"

namespace hw::ads {

BannerView::BannerView(AdNetwork& network, std::string unitId, AdSize size, AdPosition position)
    : AdClient(network), unitId_(std::move(unitId)), size_(size), position_(position) {
    network.AddBanner(this);
}

BannerView::~BannerView() {
    if (network_) network_->RemoveBanner(this);
}

void BannerView::LoadAd(const AdRequest& request) {
    Request(request, unitId_);
}

}  // namespace hw::ads
