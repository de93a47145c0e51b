/*
 * Builds a world in a fixed order: registration first, then log routing and seeding, then the
 * layer and physics settings, with both loaders given the same errors list.
 */
#include "run/GameWorld.h"

#include <mutex>

#include "engine/data/SceneBuilder.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"
#include "game/Registry.h"

namespace run {

std::unique_ptr<hw::World> MakeGameWorld(hw::AssetStore& assets, const WorldSettings& settings,
                                         std::vector<std::string>& errors) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        hw::RegisterEngineComponents();
        game::RegisterGameBehaviours();
    });
    auto world = std::make_unique<hw::World>(assets);
    const bool print = settings.log == WorldSettings::Log::Print;
    world->GetLog().SetEcho(print);
    world->GetLog().SetKeep(!print);
    world->Rng().Seed(settings.seed);
    // Gives the effects a different seed from the game's: 1 becomes 38. A very large seed wraps,
    // which unsigned arithmetic defines.
    world->VisualRng().Seed(settings.seed * 31 + 7);
    hw::SceneBuilder::LoadLayers(*world, errors);
    hw::PhysicsWorld::LoadConfig(*world, errors);
    return world;
}

}  // namespace run
