#include "engine/ads/AdNetwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/ads/BannerView.h"

namespace hw::ads {

namespace {

// Longer than any ad could sensibly take; it keeps the worker's deadline arithmetic in range.
constexpr double kMaxDelay = 24.0 * 60.0 * 60.0;

double ClampSeconds(double seconds, double max) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0.0;
    return std::min(seconds, max);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = std::tolower(static_cast<unsigned char>(a[i]));
        const auto cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return false;
    }
    return true;
}

}  // namespace

std::optional<AdNetwork::FillMode> AdNetwork::ParseFillMode(std::string_view text) {
    for (FillMode mode : {FillMode::Fill, FillMode::NoFill, FillMode::Slow})
        if (EqualsIgnoringCase(text, FillModeName(mode))) return mode;
    return std::nullopt;
}

std::string_view AdNetwork::FillModeName(FillMode mode) {
    switch (mode) {
        case FillMode::Fill:
            return "fill";
        case FillMode::NoFill:
            return "nofill";
        case FillMode::Slow:
            return "slow";
    }
    return "fill";
}

AdNetwork::AdNetwork() : AdNetwork(Config{}) {}

AdNetwork::AdNetwork(Config config)
    : config_(std::move(config)), start_(std::chrono::steady_clock::now()) {
    config_.latency = ClampSeconds(config_.latency, kMaxDelay);
    config_.slowLatency = ClampSeconds(config_.slowLatency, kMaxDelay);
    config_.videoLength = ClampSeconds(config_.videoLength, kMaxDelay);
    rewardBasedVideo_.reset(new RewardBasedVideoAd(*this));
    if (config_.threaded) worker_ = std::thread([this] { RunWorker(); });
}

AdNetwork::~AdNetwork() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (auto& [id, client] : clients_) client->Detach();
    clients_.clear();
    banners_.clear();
}

void AdNetwork::Pump() {
    // A handler calling Pump again would deliver newer events before older ones.
    if (pumping_) return;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{pumping_};
    pumping_ = true;

    std::deque<detail::Notice> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(events_);
    }
    for (const detail::Notice& notice : batch) {
        // Looked up afresh each time: an earlier handler may have destroyed this ad.
        auto it = clients_.find(notice.target);
        if (it == clients_.end()) continue;
        it->second->Deliver(notice);
    }
}

void AdNetwork::Advance(double seconds) {
    if (config_.threaded) return;
    manualNow_ += ClampSeconds(seconds, kMaxDelay);
    std::lock_guard lock(mutex_);
    while (!pending_.empty() && pending_.top().due <= manualNow_) {
        events_.push_back(pending_.top().answer);
        pending_.pop();
    }
}

void AdNetwork::Update(double realSeconds) {
    if (!showing_) return;
    showing_->elapsed += ClampSeconds(realSeconds, kMaxDelay);
    if (showing_->kind != Showing::Kind::RewardedVideo) return;
    if (showing_->elapsed < showing_->videoLength) return;
    showing_->elapsed = showing_->videoLength;
    if (showing_->rewarded) return;
    showing_->rewarded = true;
    Post(showingTarget_, detail::NoticeKind::Rewarded, config_.reward);
}

void AdNetwork::CloseCurrent() {
    if (!showing_) return;
    const std::uint64_t target = showingTarget_;
    showing_.reset();
    showingTarget_ = 0;
    Post(target, detail::NoticeKind::Closed);
}

void AdNetwork::ClickCurrent() {
    if (!showing_ || showing_->leftApplication) return;
    showing_->leftApplication = true;
    if (showing_->kind == Showing::Kind::RewardedVideo)
        Post(showingTarget_, detail::NoticeKind::LeavingApplication);
}

std::vector<const BannerView*> AdNetwork::VisibleBanners() const {
    std::vector<const BannerView*> visible;
    for (const BannerView* banner : banners_)
        if (banner->IsVisible()) visible.push_back(banner);
    return visible;
}

std::uint64_t AdNetwork::Register(AdClient* client) {
    const std::uint64_t id = nextId_++;
    clients_[id] = client;
    return id;
}

void AdNetwork::Unregister(std::uint64_t id) {
    clients_.erase(id);
    DropShowing(id);
}

void AdNetwork::AddBanner(BannerView* banner) {
    banners_.push_back(banner);
}

void AdNetwork::RemoveBanner(const BannerView* banner) {
    banners_.erase(std::remove(banners_.begin(), banners_.end(), banner), banners_.end());
}

void AdNetwork::SendRequest(std::uint64_t target, const AdRequest& request, std::string unitId) {
    ++requestCount_;
    lastRequest_ = request;
    lastUnitId_ = unitId;

    // The answer is decided now and only held back until it is due, so the worker needs
    // nothing but the queue.
    detail::Notice answer;
    answer.target = target;
    double delay = config_.latency;
    if (unitId.empty()) {
        answer.kind = detail::NoticeKind::FailedToLoad;
        answer.reason = "Invalid request: no ad unit id";
    } else {
        switch (config_.fill) {
            case FillMode::Fill:
                answer.kind = detail::NoticeKind::Loaded;
                break;
            case FillMode::NoFill:
                answer.kind = detail::NoticeKind::FailedToLoad;
                answer.reason = "No fill";
                break;
            case FillMode::Slow:
                answer.kind = detail::NoticeKind::Loaded;
                delay = config_.slowLatency;
                break;
        }
    }
    {
        std::lock_guard lock(mutex_);
        pending_.push(Pending{Now() + delay, nextSeq_++, std::move(answer)});
    }
    wake_.notify_one();
}

bool AdNetwork::BeginShowing(std::uint64_t target, Showing::Kind kind, std::string unitId) {
    if (showing_) return false;
    Showing showing;
    showing.kind = kind;
    showing.unitId = std::move(unitId);
    showing.videoLength = kind == Showing::Kind::RewardedVideo ? config_.videoLength : 0.0;
    showing_ = std::move(showing);
    showingTarget_ = target;
    return true;
}

void AdNetwork::DropShowing(std::uint64_t target) {
    if (showing_ && showingTarget_ == target) {
        showing_.reset();
        showingTarget_ = 0;
    }
}

void AdNetwork::Post(std::uint64_t target, detail::NoticeKind kind, Reward reward) {
    detail::Notice notice;
    notice.target = target;
    notice.kind = kind;
    notice.reward = std::move(reward);
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(notice));
}

double AdNetwork::Now() const {
    if (!config_.threaded) return manualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void AdNetwork::RunWorker() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (pending_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(pending_.top().due));
        if (std::chrono::steady_clock::now() < due) {
            // Woken early by a new request (which may be due sooner) or by shutdown.
            wake_.wait_until(lock, due);
            continue;
        }
        events_.push_back(pending_.top().answer);
        pending_.pop();
    }
}

}  // namespace hw::ads
