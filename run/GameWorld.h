// How a game world is made, the same for every host: the desktop program, the page, the
// tests, the benchmarks and the load fuzzer. What differs between them (where the assets
// are, where the log goes, which engine and save the world gets afterwards) is said here as
// a setting, so that a test world and a player's world start from the same state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hw {
class AssetStore;
class World;
}  // namespace hw

namespace run {

struct WorldSettings {
    // The game's random numbers follow the seed; the effects' own numbers follow it too,
    // apart, so that an effect never changes what the game draws.
    uint64_t seed = 1;
    // A player's run prints what its world logs on standard error; a test or a benchmark
    // keeps it in memory to read.
    enum class Log { Print, Keep } log = Log::Print;
};

// Registers the engine's components and the game's behaviours (once a process), makes a
// world on the assets with its random sources seeded, and reads its physics layers and
// settings; errors gets one line for each thing wrong with those, and the world is made
// anyway (a --check run reports them all). The assets outlive the world.
std::unique_ptr<hw::World> MakeGameWorld(hw::AssetStore& assets, const WorldSettings& settings,
                                         std::vector<std::string>& errors);

}  // namespace run
