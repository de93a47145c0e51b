// Puts an engine together for a world: registers every component type and gives
// the world its frame systems. The program, the tests and the benchmarks share it.
// A host then does only two things: it turns its platform's events into engine
// events (HandlePlatformEvent, or Input's injection and World::GoToBackground)
// and plays the frames of each step of its loop (World::Play, or World::Frame for one).
#pragma once

#include <string>

union SDL_Event;

namespace hw {

class World;

void RegisterEngineComponents();

struct EngineOptions {
    bool silentAudio = true;
    // Offscreen software rendering at this size, or a window; none when both are off.
    bool offscreen = false;
    bool window = false;
    int width = 800, height = 480;
    bool fullscreen = false;
};

// Makes input, sound, physics, visibility and, when asked, a renderer, and gives
// them to the world, which destroys them after its scene. Returns false and sets
// *error when a subsystem cannot start. audioNote, when given, gets the one line
// that says why the game is silent, if it is.
bool InstallEngine(World& world, const EngineOptions& options, std::string* error,
                   std::string* audioNote = nullptr);

// One SDL event as engine events: window changes to the renderer, going to the
// background (focus lost, minimised) to the world, pointer events to the input
// (or to whatever covers the scene). Quitting is the host's business.
void HandlePlatformEvent(World& world, const SDL_Event& event);
// Whether the event sends the game to the background (a recorder notes it).
bool SendsToBackground(const SDL_Event& event);

}  // namespace hw
