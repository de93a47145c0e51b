#include "engine/ads/AdsSystem.h"

#include "engine/scene/World.h"

namespace hw::ads {

AdsSystem& AdsSystem::Install(World& world, AdNetwork::Config config) {
    return world.Own(std::unique_ptr<AdsSystem>(new AdsSystem(world, config)));
}

AdsSystem::AdsSystem(World& world, AdNetwork::Config config)
    : FrameSystem(world, FramePhase::Ads), world_(world), network_(config) {
    if (auto* input = world.Get<Input>()) input->SetCover(this);
    renderer_ = world.Get<Renderer>();
    if (renderer_) renderer_->AddOverlay(this);
}

AdsSystem::~AdsSystem() {
    if (renderer_) renderer_->RemoveOverlay(this);
    if (auto* input = world_.Get<Input>(); input && input->Cover() == this) {
        input->SetCover(nullptr);
        input->SetBlocked(false);
    }
}

void AdsSystem::Run(World& world) {
    const float dt = world.RealFrameSeconds();
    network_.Advance(dt);
    network_.Pump();
    const bool covering = network_.IsCovering();
    if (covering) {
        network_.Update(dt);
        world.HoldGameTime();
    }
    if (auto* input = world.Get<Input>()) input->SetBlocked(covering);
}

void AdsSystem::DrawOverlay(Renderer& r) {
    if (presenter_) presenter_->Draw(r);
}

void AdsSystem::RendererGoing(Renderer& r) {
    if (&r == renderer_) renderer_ = nullptr;
}

void AdsSystem::CoverPress(Vec2 referencePixels) {
    if (presenter_) presenter_->HandlePointerDown(referencePixels);
}

}  // namespace hw::ads
