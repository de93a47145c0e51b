// humanwall: the program. Reads the command line, puts the engine together,
// opens the menu (or a battle) and runs the frame loop.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "run/Options.h"
#include "app/DesktopHost.h"

namespace {

int Run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = run::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "humanwall: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(run::UsageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("humanwall %s\n", HW_VERSION);
        return 0;
    }
    return app::RunSession(*options);
}

}  // namespace

int main(int argc, char** argv) {
    // Memory that runs out ends the game with a line that says so and the status of an
    // internal failure, not with an abort; what was saved before stays saved.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("humanwall: out of memory\n", stderr);
        return 1;
    }
}
