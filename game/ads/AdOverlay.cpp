#include "game/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/ads/Ads.h"
#include "engine/render/Sprite.h"
#include "engine/scene/World.h"

namespace game {

namespace {

constexpr float kRefW = hw::Renderer::kReferenceWidth;
constexpr float kRefH = hw::Renderer::kReferenceHeight;
constexpr float kTau = 6.2831853f;

// The game's palette, in bytes as the artwork gives it: navy panels, gold highlights,
// white text.
struct Rgba {
    int r, g, b, a;
};
constexpr Rgba kNavy{0x1f, 0x2a, 0x44, 235};
constexpr Rgba kNavyDeep{0x12, 0x1a, 0x2e, 255};
constexpr Rgba kGold{0xff, 0xc9, 0x3c, 255};
constexpr Rgba kGoldDark{0xb8, 0x86, 0x0b, 255};
constexpr Rgba kWhite{0xff, 0xff, 0xff, 255};
constexpr Rgba kTrack{0x3a, 0x4a, 0x70, 220};

hw::Color Col(Rgba c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
            static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}

constexpr float kCloseSize = 52;
constexpr float kCloseMargin = 14;
// The countdown ring sits a little above the screen's centre.
hw::Vec2 RingCentre(const hw::ScreenLayout& l) {
    return {l.canvas.x / 2, l.canvas.y / 2 + 16};
}
constexpr float kRingOuter = 58, kRingInner = 46;

hw::Color Faded(Rgba c, float alpha) {
    c.a = static_cast<int>(std::lround(static_cast<float>(c.a) * std::clamp(alpha, 0.0f, 1.0f)));
    return Col(c);
}

// The part of a ring from the top, clockwise, covering `fraction` of a turn.
void Ring(hw::Renderer& r, hw::Vec2 centre, float outer, float inner, float fraction,
          hw::Color c) {
    constexpr int kSegments = 64;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    const int n = static_cast<int>(std::ceil(fraction * kSegments));
    if (n <= 0) return;
    hw::Vec2 v[2 * (kSegments + 1)];
    int indices[6 * kSegments];
    for (int i = 0; i <= n; ++i) {
        float a = kTau * fraction * static_cast<float>(i) / static_cast<float>(n);
        hw::Vec2 dir{std::sin(a), std::cos(a)};
        v[2 * i] = {centre.x + dir.x * outer, centre.y + dir.y * outer};
        v[2 * i + 1] = {centre.x + dir.x * inner, centre.y + dir.y * inner};
    }
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int a = 2 * i, b = 2 * i + 1, cc = 2 * i + 2, d = 2 * i + 3;
        indices[count++] = a;
        indices[count++] = b;
        indices[count++] = cc;
        indices[count++] = b;
        indices[count++] = d;
        indices[count++] = cc;
    }
    r.FillTriangles(v, 2 * (n + 1), indices, count, c);
}

void Disc(hw::Renderer& r, hw::Vec2 centre, float radius, hw::Color c) {
    constexpr int kSegments = 40;
    hw::Vec2 v[kSegments + 1];
    int indices[3 * kSegments];
    v[0] = centre;
    for (int i = 0; i < kSegments; ++i) {
        float a = kTau * static_cast<float>(i) / kSegments;
        v[i + 1] = {centre.x + std::sin(a) * radius, centre.y + std::cos(a) * radius};
        indices[3 * i] = 0;
        indices[3 * i + 1] = i + 1;
        indices[3 * i + 2] = i + 1 < kSegments ? i + 2 : 1;
    }
    r.FillTriangles(v, kSegments + 1, indices, 3 * kSegments, c);
}

// A straight stroke of the given width between two points.
void Stroke(hw::Renderer& r, hw::Vec2 a, hw::Vec2 b, float width, hw::Color c) {
    hw::Vec2 d{b.x - a.x, b.y - a.y};
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(len > 0)) return;
    hw::Vec2 n{-d.y / len * width / 2, d.x / len * width / 2};
    const hw::Vec2 v[4] = {{a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y},
                           {a.x - n.x, a.y - n.y}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    r.FillTriangles(v, 4, indices, 6, c);
}

bool Contains(const hw::Rect& r, hw::Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

}  // namespace

hw::ads::AdNetwork& InstallAdNetwork(hw::World& world, hw::ads::AdNetwork::Config config) {
    hw::ads::AdsSystem& ads = hw::ads::AdsSystem::Install(world, config);
    auto overlay = std::make_unique<AdOverlay>(ads.Network(), world);
    // The program puts its own notices on it too.
    world.Set<AdOverlay>(overlay.get());
    ads.SetPresenter(std::move(overlay));
    return ads.Network();
}

AdOverlay::AdOverlay(hw::ads::AdNetwork& network) : network_(network) {}

AdOverlay::AdOverlay(hw::ads::AdNetwork& network, hw::World& world)
    : network_(network), world_(&world) {}

AdOverlay::~AdOverlay() = default;

hw::Rect AdOverlay::CloseButtonRect(const hw::ScreenLayout& l) {
    const hw::Rect& s = l.safe;
    return {s.x + s.w - kCloseMargin - kCloseSize, s.y + s.h - kCloseMargin - kCloseSize,
            kCloseSize, kCloseSize};
}

hw::Rect AdOverlay::BannerRect(const hw::ads::BannerView& banner, const hw::ScreenLayout& l) {
    const hw::Rect& s = l.safe;
    const float w = static_cast<float>(banner.Size().width);
    const float h = static_cast<float>(banner.Size().height);
    const float y = banner.Position() == hw::ads::AdPosition::Top ? s.y + s.h - h : s.y;
    return {s.x + (s.w - w) / 2, y, w, h};
}

const hw::ScreenLayout& AdOverlay::Layout() const {
    static const hw::ScreenLayout reference;
    return world_ ? hw::ScreenLayout::Of(*world_) : reference;
}

bool AdOverlay::HandlePointerDown(hw::Vec2 referencePixels) {
    if (!network_.Current()) return false;
    if (!Contains(CloseButtonRect(Layout()), referencePixels)) return false;
    network_.CloseCurrent();
    return true;
}

// ---------------------------------------------------------------- drawing

void AdOverlay::Draw(hw::Renderer& r) {
    if (!spritesTried_ && world_) {
        spritesTried_ = true;
        bannerSprite_ = LoadSprite("sprites/ad_banner.svg");
        fullSprite_ = LoadSprite("sprites/ad_full.svg");
    }
    for (const hw::ads::BannerView* banner : network_.VisibleBanners()) DrawBanner(r, *banner);
    if (network_.Current()) DrawFullScreen(r);
    if (!notice_.empty()) {
        // On the grass between the wall's health and the weapon buttons, where it hides
        // nothing of the battle or the menu.
        const hw::Rect& s = Layout().safe;
        const float mid = s.x + s.w / 2;
        r.FillRect({mid - 180, s.y + 6, 360, 26}, Faded(kNavyDeep, 0.92f));
        DrawText(r, noticeText_, notice_.c_str(), 14, {mid, s.y + 19}, Col(kGold));
    }
}

hw::Sprite* AdOverlay::LoadSprite(const char* path) {
    std::string error;
    hw::Sprite* s = hw::AssetTraits<hw::Sprite>::Load(*world_, path, error);
    if (!s) world_->GetLog().Warning("ads are drawn without their picture: " + error);
    return s;
}

bool AdOverlay::DrawSprite(hw::Renderer& r, hw::Sprite* sprite, const hw::Rect& ref) {
    return sprite && r.DrawSprite(*sprite, ref);
}

void AdOverlay::DrawBanner(hw::Renderer& r, const hw::ads::BannerView& banner) {
    const hw::Rect rect = BannerRect(banner, Layout());
    if (!DrawSprite(r, bannerSprite_, rect)) {
        r.FillRect(rect, Col(kNavy));
        r.FillRect({rect.x, rect.y + rect.h - 3, rect.w, 3}, Col(kGold));
        r.FillRect({rect.x, rect.y, rect.w, 3}, Col(kGold));
    }
    DrawText(r, bannerText_, "Your ad here", 17, {rect.x + rect.w / 2, rect.y + rect.h / 2},
             Col(kWhite));
}

void AdOverlay::DrawFullScreen(hw::Renderer& r) {
    const hw::ads::Showing& s = *network_.Current();
    const hw::ScreenLayout& l = Layout();
    r.FillRect(l.CanvasRect(), Col(kNavyDeep));
    // The picture keeps its 5:3 shape, as large as the screen allows, centred on
    // the navy that fills the rest.
    const float k = std::min(l.canvas.x / kRefW, l.canvas.y / kRefH);
    DrawSprite(r, fullSprite_,
               {(l.canvas.x - kRefW * k) / 2, (l.canvas.y - kRefH * k) / 2, kRefW * k, kRefH * k});

    // The little "Ad" tag top left, as every ad carries one.
    const hw::Rect tag{l.safe.x + 14, l.safe.y + l.safe.h - 14 - 26, 44, 26};
    r.FillRect(tag, Col(kGold));
    DrawText(r, tagText_, "Ad", 16, {tag.x + tag.w / 2, tag.y + tag.h / 2}, Col(kNavyDeep));

    if (s.kind == hw::ads::Showing::Kind::RewardedVideo)
        DrawCountdown(r, s.Remaining(), s.videoLength, l);
    DrawCloseButton(r, s.Closable(), l);
}

void AdOverlay::DrawCountdown(hw::Renderer& r, double remaining, double length,
                              const hw::ScreenLayout& l) {
    const hw::Vec2 kRingCentre = RingCentre(l);
    const float left = length > 0 ? static_cast<float>(remaining / length) : 0.0f;
    Disc(r, kRingCentre, kRingOuter + 4, Faded(kNavy, 0.85f));
    Ring(r, kRingCentre, kRingOuter, kRingInner, 1, Col(kTrack));
    if (remaining > 0) {
        Ring(r, kRingCentre, kRingOuter, kRingInner, left, Col(kGold));
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%d", static_cast<int>(std::ceil(remaining)));
        DrawText(r, secondsText_, seconds, 44, kRingCentre, Col(kWhite));
        Caption(r, "WATCH TO EARN COINS", Col(kWhite), kRingCentre);
    } else {
        Ring(r, kRingCentre, kRingOuter, kRingInner, 1, Col(kGold));
        // A tick in the ring: the reward is on its way.
        Stroke(r, {kRingCentre.x - 22, kRingCentre.y + 2}, {kRingCentre.x - 6, kRingCentre.y - 16},
               9, Col(kGold));
        Stroke(r, {kRingCentre.x - 9, kRingCentre.y - 16}, {kRingCentre.x + 24, kRingCentre.y + 18},
               9, Col(kGold));
        Caption(r, "REWARD EARNED", Col(kGold), kRingCentre);
    }
    // The whole length as a bar along the bottom edge.
    r.FillRect({0, 0, l.canvas.x, 8}, Col(kTrack));
    r.FillRect({0, 0, l.canvas.x * (1 - left), 8}, Col(kGold));
}

// The line under the ring, on a navy strip so it reads over the bright picture.
void AdOverlay::Caption(hw::Renderer& r, const char* text, hw::Color colour, hw::Vec2 ring) {
    const hw::Vec2 at{ring.x, ring.y - kRingOuter - 40};
    r.FillRect({at.x - 170, at.y - 19, 340, 38}, Faded(kNavy, 0.9f));
    DrawText(r, rewardText_, text, 22, at, colour);
}

void AdOverlay::DrawCloseButton(hw::Renderer& r, bool ready, const hw::ScreenLayout& l) {
    const hw::Rect b = CloseButtonRect(l);
    const hw::Vec2 c{b.x + b.w / 2, b.y + b.h / 2};
    const float radius = b.w / 2 - 2;
    // Before a video has paid out the button still works, but it looks quieter: closing now
    // gives nothing.
    const float alpha = ready ? 1.0f : 0.6f;
    Disc(r, c, radius, Faded(kNavy, alpha));
    Ring(r, c, radius, radius - 3, 1, Faded(ready ? kGold : kGoldDark, alpha));
    const float arm = radius * 0.42f;
    Stroke(r, {c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, 5, Faded(kWhite, alpha));
    Stroke(r, {c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, 5, Faded(kWhite, alpha));
}

void AdOverlay::DrawText(hw::Renderer& r, hw::TextStamp& stamp, const char* text, float sizeRef,
                         hw::Vec2 centre, hw::Color colour) {
    if (world_) stamp.Draw(r, *world_, text, sizeRef, centre, colour);
}

}  // namespace game
