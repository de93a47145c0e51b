#include "engine/setup/EngineSetup.h"

#include <SDL2/SDL.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/VisibilitySystem.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"

namespace hw {

void RegisterRenderComponents();
void RegisterUiComponents();

void RegisterEngineComponents() {
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
}

std::unique_ptr<Engine> Engine::Create(World& world, const EngineOptions& o, std::string* error) {
    std::unique_ptr<Engine> e(new Engine(world));
    // Frame order of the systems: input first, then physics, then visibility, then drawing.
    e->input_ = std::make_unique<Input>(world);
    e->physics_ = std::make_unique<PhysicsWorld>(world);
    e->audio_ = AudioSystem::Create(world, o.silentAudio, &e->audioNote_);
    e->visibility_ = std::make_unique<VisibilitySystem>(world);
    UiSystem& ui = UiSystem::Of(world);
    if (o.window)
        e->renderer_ = Renderer::CreateWindowed(world, o.width, o.height, o.fullscreen, error);
    else if (o.offscreen)
        e->renderer_ = Renderer::CreateOffscreen(world, o.width, o.height, error);
    if ((o.window || o.offscreen) && !e->renderer_) return nullptr;
    if (e->renderer_) ui.AttachRenderer(*e->renderer_);
    world.SetHeadless(!e->renderer_);
    return e;
}

Engine::Engine(World& w) : world_(w) {}

Engine::~Engine() {
    if (renderer_) UiSystem::Of(world_).DetachRenderer();
    renderer_.reset();
    visibility_.reset();
    audio_.reset();
    physics_.reset();
    input_.reset();
}

}  // namespace hw
