// Where the game looks for its data: an installed tree is found from the binary wherever
// it was moved, a build folder falls back to the source tree and its generated sounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "tests/support/FreshDir.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

TEST(AssetRoots, InstalledTreeIsFoundFromTheBinaryAndABuildFolderUsesTheSourceTree) {
    const fs::path tmp = test::FreshTempDir("hw-roots");
    fs::create_directories(tmp / "moved/usr/bin");
    fs::create_directories(tmp / "moved/usr/share/humanwall/scenes");
    fs::create_directories(tmp / "build/assets/scenes");
    const fs::path installed = tmp / "moved/usr/share/humanwall";
    const fs::path installedBin = tmp / "moved/usr/bin/humanwall";
    const fs::path buildBin = tmp / "build/humanwall";
    const fs::path loneBin = tmp / "lone/humanwall";
    fs::create_directories(tmp / "full/sounds");
    struct Case {
        const char* name;
        fs::path assets;
        fs::path executable;
        std::vector<AssetRoot> roots;
    };
    // --assets DIR is DIR alone: a scene or template missing from it is not found in the
    // installed data. Only sounds, which the build makes, come from the game's own when DIR
    // has none.
    const Case cases[] = {
        {"installed", "", installedBin, {installed}},
        {"installed with --assets", tmp / "mine", installedBin,
         {tmp / "mine", {installed, "sounds"}}},
        {"installed with --assets that has sounds", tmp / "full", installedBin, {tmp / "full"}},
        {"assets beside the binary", "", buildBin,
         {tmp / "build/assets", HW_SOURCE_ASSETS, HW_GENERATED_ASSETS}},
        {"build folder", "", loneBin, {HW_SOURCE_ASSETS, HW_GENERATED_ASSETS}},
        {"build folder with --assets", tmp / "mine", loneBin,
         {tmp / "mine", {HW_GENERATED_ASSETS, "sounds"}}},
        {"binary not known", "", "", {HW_SOURCE_ASSETS, HW_GENERATED_ASSETS}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(AssetStore::RootsFor(c.assets, c.executable) == c.roots) << c.name;
    fs::remove_all(tmp);
}

// A root that serves one folder serves nothing else, and what is found outside the first
// root is noted with where it came from.
TEST(AssetRoots, ALimitedRootServesOnlyItsFolderAndWhatCameFromElsewhereIsNamed) {
    const fs::path tmp = test::FreshTempDir("hw-roots");
    for (const char* f : {"mine/scenes/Menu.json", "game/scenes/Menu.json",
                          "game/templates/rock.json", "game/sounds/coin.wav",
                          "game/soundsmore/coin.wav"}) {
        fs::create_directories((tmp / f).parent_path());
        std::ofstream(tmp / f) << "{}";
    }
    AssetStore assets({tmp / "mine", {tmp / "game", "sounds"}});
    EXPECT_EQ(assets.Resolve("scenes/Menu.json"), tmp / "mine/scenes/Menu.json");
    EXPECT_EQ(assets.Resolve("templates/rock.json"), std::nullopt);
    EXPECT_EQ(assets.Resolve("sounds/coin.wav"), tmp / "game/sounds/coin.wav");
    EXPECT_EQ(assets.Resolve("soundsmore/coin.wav"), std::nullopt);
    EXPECT_TRUE(assets.List("templates", ".json").empty());
    EXPECT_EQ(assets.List("sounds", ".wav"), std::vector<std::string>{"sounds/coin.wav"});
    const std::map<std::string, fs::path, std::less<>> elsewhere = {{"sounds/coin.wav", tmp / "game"}};
    EXPECT_TRUE(assets.FromOtherRoots() == elsewhere);
    fs::remove_all(tmp);
}

}  // namespace
}  // namespace hw
