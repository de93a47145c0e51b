// The ad network as a part of the frame. At the start of each frame it moves the
// network's clock (headless runs answer on the frame clock), pumps the network's
// answers on the main thread and, while a full-screen ad covers the game, runs that
// ad's clock, stands the game clock still and blocks the scene's input. Presses
// made while an ad covers go to the game's ad presenter instead, which also draws
// the ads over everything else.
#pragma once

#include <memory>

#include "engine/ads/AdNetwork.h"
#include "engine/base/Math.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"

namespace hw {
class World;
}

namespace hw::ads {

// How a game shows its ads: the banners, the covering ad and its close button.
class AdPresenter {
  public:
    virtual ~AdPresenter() = default;
    virtual void Draw(Renderer& r) = 0;
    // A press while a full-screen ad covers the game, in reference pixels; true when
    // it did something (closed the ad).
    virtual bool HandlePointerDown(Vec2 referencePixels) = 0;
};

class AdsSystem : public FrameSystem, public OverlayDrawer, public PointerCover {
  public:
    static constexpr int kOverlayLayer = 1000;

    // Makes the network and gives the system to the world, which keeps it to the
    // end; the network is the world's AdNetwork from now on. Install it after the
    // renderer, if there is one, so that the ads are drawn.
    static AdsSystem& Install(World& world, AdNetwork::Config config);
    ~AdsSystem() override;
    AdsSystem(const AdsSystem&) = delete;
    AdsSystem& operator=(const AdsSystem&) = delete;

    AdNetwork& Network() { return network_; }
    void SetPresenter(std::unique_ptr<AdPresenter> presenter) { presenter_ = std::move(presenter); }
    AdPresenter* Presenter() const { return presenter_.get(); }

    void Run(World& world) override;

    int OverlayLayer() const override { return kOverlayLayer; }
    void DrawOverlay(Renderer& r) override;
    void RendererGoing(Renderer& r) override;

    bool Covering() const override { return network_.IsCovering(); }
    void CoverPress(Vec2 referencePixels) override;

  private:
    AdsSystem(World& world, AdNetwork::Config config);

    World& world_;
    AdNetwork network_;
    std::unique_ptr<AdPresenter> presenter_;
    Renderer* renderer_ = nullptr;
    // Last: the network and its presenter are found only while they live.
    ServiceSlot<AdNetwork> networkService_{world_, &network_};
    ServiceSlot<AdsSystem> service_{world_, this};
};

}  // namespace hw::ads
