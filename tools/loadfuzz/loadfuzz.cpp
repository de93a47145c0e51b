// hw_loadfuzz scene|template|physics [ASSETS]
//
// Reads one file from standard input and loads it through the game's loader as a scene,
// a template or the physics settings, beside the game's own assets (so that the templates
// and sprites it names are found). Prints the problems found; exit status 0 when the data
// is fine, 2 when it is not. Any other ending (a signal, a sanitizer report) is a fault of
// the loader: no input may crash it.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/data/LoadContext.h"
#include "engine/data/SceneBuilder.h"
#include "engine/scene/World.h"
#include "run/GameWorld.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if ((mode != "scene" && mode != "template" && mode != "physics") || argc > 3) {
        std::fputs("usage: hw_loadfuzz scene|template|physics [ASSETS] < FILE.json\n", stderr);
        return 64;
    }
    const std::string input(std::istreambuf_iterator<char>(std::cin), {});

    std::string dir = (fs::temp_directory_path() / "hw_loadfuzz-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("hw_loadfuzz: cannot make a temporary folder");
        return 1;
    }
    const fs::path root(dir);
    const std::string rel = mode == "scene"      ? "scenes/FuzzInput.json"
                            : mode == "template" ? "templates/fuzz_input.json"
                                                 : "physics.json";
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary) << input;

    // The input comes first, so that it shadows the game's file of the same name.
    std::vector<hw::AssetRoot> roots{hw::AssetRoot(root)};
    for (const hw::AssetRoot& r : hw::AssetStore::DefaultRoots(argc > 2 ? argv[2] : "")) {
        roots.push_back(r);
    }
    std::vector<std::string> errors;
    {
        hw::AssetStore assets(roots);
        std::unique_ptr<hw::World> made = app::MakeGameWorld(assets, {}, errors);
        hw::World& world = *made;
        if (mode == "scene") {
            hw::SceneBuilder::LoadScene(world, "FuzzInput", errors, true);
        } else if (mode == "template") {
            hw::LoadContext ctx(world, assets.Display(rel), errors);
            ctx.LoadTemplate(rel, "");
        }
    }
    fs::remove_all(root);
    for (const auto& e : errors) std::printf("%s\n", e.c_str());
    return errors.empty() ? 0 : 2;
}
