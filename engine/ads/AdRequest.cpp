#include "engine/ads/AdRequest.h"

#include <algorithm>

namespace hw::ads {

std::optional<std::string> AdRequest::Extra(std::string_view key) const {
    for (auto it = extras_.rbegin(); it != extras_.rend(); ++it)
        if (it->first == key) return it->second;
    return std::nullopt;
}

bool AdRequest::HasTestDevice(std::string_view deviceId) const {
    return std::find(testDevices_.begin(), testDevices_.end(), deviceId) != testDevices_.end();
}

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string deviceId) {
    request_.testDevices_.push_back(std::move(deviceId));
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddKeyword(std::string keyword) {
    request_.keywords_.push_back(std::move(keyword));
    return *this;
}

AdRequest::Builder& AdRequest::Builder::TagForChildDirectedTreatment(bool childDirected) {
    request_.childDirected_ = childDirected;
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddExtra(std::string key, std::string value) {
    request_.extras_.emplace_back(std::move(key), std::move(value));
    return *this;
}

}  // namespace hw::ads
