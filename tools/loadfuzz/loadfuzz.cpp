// hw_loadfuzz scene|template|physics [ASSETS]
// hw_loadfuzz replay [ASSETS]
//
// Reads one file from standard input and loads it through the game's loader as a scene,
// a template or the physics settings, beside the game's own assets (so that the templates
// and sprites it names are found). Prints the problems found; exit status 0 when the data
// is fine, 2 when it is not. Any other ending (a signal, a sanitizer report) is a fault of
// the loader: no input may crash it.
//
// A replay file is read as --replay reads one and, when it is not refused, played back
// headless in this process, as the game plays one: 0 when it replays to its end, 1 when it
// drifts from its recording (what most changed files do), 2 when it is refused. Anything else
// is a fault of the replay reader or of the game it drives.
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
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"
#include "game/replay/ReplayFile.h"
#include "run/GameWorld.h"
#include "run/Session.h"

namespace fs = std::filesystem;

namespace {

// The headless desktop run of a replay, with the file's bytes taken from standard input.
class ReplayHost : public run::Host {
  public:
    explicit ReplayHost(std::string bytes) : bytes_(std::move(bytes)) {}
    void Report(const std::string& line) override { std::printf("%s\n", line.c_str()); }
    int StartEngine(hw::World& world, hw::EngineOptions eo, std::string* audioNote) override {
        eo.silentAudio = true;
        eo.window = false;
        eo.width = hw::Renderer::kReferenceWidth;
        eo.height = hw::Renderer::kReferenceHeight;
        std::string error;
        if (!hw::InstallEngine(world, eo, &error, audioNote)) {
            std::fprintf(stderr, "hw_loadfuzz: %s\n", error.c_str());
            return 1;
        }
        world.SetHeadless(true);
        return 0;
    }
    bool HasThreads() const override { return false; }
    std::unique_ptr<hw::PreferenceStore> OpenSave() override { return nullptr; }
    std::optional<game::Replay> ReadReplay(const std::string&, std::string* error) override {
        return game::DecodeReplay(bytes_, HW_VERSION, *error);
    }

  private:
    std::string bytes_;
};

int PlayReplay(std::string bytes, const char* assets) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 1);
    run::Options o;
    o.headless = true;
    o.replay = "(standard input)";
    if (assets) o.assetsDir = assets;
    ReplayHost host(std::move(bytes));
    int status = 0;
    std::unique_ptr<run::Session> session = run::Session::Start(o, host, &status);
    if (!session) return status;
    while (session->Step()) {
    }
    return session->Finish();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if ((mode != "scene" && mode != "template" && mode != "physics" && mode != "replay") ||
        argc > 3) {
        std::fputs("usage: hw_loadfuzz scene|template|physics|replay [ASSETS] < FILE\n", stderr);
        return 64;
    }
    std::string input(std::istreambuf_iterator<char>(std::cin), {});
    if (mode == "replay") return PlayReplay(std::move(input), argc > 2 ? argv[2] : nullptr);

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
        std::unique_ptr<hw::World> made = run::MakeGameWorld(assets, {}, errors);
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
