// Puts an engine together for a world: registers every component type and
// installs the subsystems in frame order. The program and the tests share it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace hw {

class AudioSystem;
class Input;
class PhysicsWorld;
class Renderer;
class VisibilitySystem;
class World;
namespace ads {
class AdNetwork;
}

void RegisterEngineComponents();

struct EngineOptions {
    bool silentAudio = true;
    // Offscreen software rendering at this size, or a window; none when both are off.
    bool offscreen = false;
    bool window = false;
    int width = 800, height = 480;
    bool fullscreen = false;
};

class Engine {
public:
    // Returns nullptr and sets *error when a subsystem cannot start.
    static std::unique_ptr<Engine> Create(World& world, const EngineOptions& options, std::string* error);
    ~Engine();

    World& GetWorld() { return world_; }
    PhysicsWorld& Physics() { return *physics_; }
    Input& GetInput() { return *input_; }
    AudioSystem& Audio() { return *audio_; }
    Renderer* GetRenderer() { return renderer_.get(); }
    const std::string& AudioNote() const { return audioNote_; }

private:
    explicit Engine(World& w);
    World& world_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<VisibilitySystem> visibility_;
    std::unique_ptr<Renderer> renderer_;
    std::string audioNote_;
};

}  // namespace hw
