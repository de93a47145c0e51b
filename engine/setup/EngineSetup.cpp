#include "engine/setup/EngineSetup.h"

#include <SDL2/SDL.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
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

bool InstallEngine(World& world, const EngineOptions& o, std::string* error,
                   std::string* audioNote) {
    // Each system names its own phase of the frame: the order made here is not the
    // order they run in.
    world.Own(std::make_unique<Input>(world));
    world.Own(std::make_unique<PhysicsWorld>(world));
    std::string note;
    world.Own(AudioSystem::Create(world, o.silentAudio, audioNote ? audioNote : &note));
    world.Own(std::make_unique<VisibilitySystem>(world));
    UiSystem& ui = UiSystem::Of(world);
    std::unique_ptr<Renderer> renderer;
    if (o.window)
        renderer = Renderer::CreateWindowed(world, o.width, o.height, o.fullscreen, error);
    else if (o.offscreen)
        renderer = Renderer::CreateOffscreen(world, o.width, o.height, error);
    if ((o.window || o.offscreen) && !renderer) return false;
    if (renderer) ui.AttachRenderer(world.Own(std::move(renderer)));
    world.SetHeadless(!world.Get<Renderer>());
    return true;
}

bool SendsToBackground(const SDL_Event& ev) {
    return ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                          ev.window.event == SDL_WINDOWEVENT_MINIMIZED);
}

void HandlePlatformEvent(World& world, const SDL_Event& ev) {
    // As a phone game does when it goes to the background.
    if (SendsToBackground(ev)) world.GoToBackground();
    Renderer* renderer = world.Get<Renderer>();
    if (renderer) renderer->HandleEvent(ev);
    if (auto* input = world.Get<Input>()) HandleSdlEvent(*input, ev, renderer);
}

}  // namespace hw
