// What the game sends with every ad load: the devices that must only get test ads, keywords
// for targeting, whether the player is to be treated as a child, and free-form extras.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hw::ads {

class AdRequest {
  public:
    // The device id that stands for "running on a desktop build, not a phone".
    static constexpr char kTestDeviceSimulator[] = "SIMULATOR";

    class Builder;

    AdRequest() = default;

    // Everything is kept exactly as added, duplicates and all, in the order given.
    const std::vector<std::string>& TestDevices() const { return testDevices_; }
    const std::vector<std::string>& Keywords() const { return keywords_; }
    // Empty when the game never said; otherwise the last value it gave.
    std::optional<bool> ChildDirected() const { return childDirected_; }
    const std::vector<std::pair<std::string, std::string>>& Extras() const { return extras_; }

    // The value most recently added for key, if any.
    std::optional<std::string> Extra(std::string_view key) const;
    bool HasTestDevice(std::string_view deviceId) const;

  private:
    std::vector<std::string> testDevices_;
    std::vector<std::string> keywords_;
    std::optional<bool> childDirected_;
    std::vector<std::pair<std::string, std::string>> extras_;
};

class AdRequest::Builder {
  public:
    Builder& AddTestDevice(std::string deviceId);
    Builder& AddKeyword(std::string keyword);
    Builder& TagForChildDirectedTreatment(bool childDirected);
    Builder& AddExtra(std::string key, std::string value);
    // A builder can go on being used after Build; each request is its own copy.
    AdRequest Build() const { return request_; }

  private:
    AdRequest request_;
};

}  // namespace hw::ads
