// The desktop program's host: a window (or none, headless), the save file, and the frame
// loop of its own.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/DesktopHost.h"
#include "app/LostWindow.h"
#include "app/PathChecks.h"
#include "app/Save.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"
#include "run/ExitStatus.h"
#include "run/Session.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Without a display SDL can only draw into memory; so can a machine with no
// sound card play only through SDL's dummy driver. Both must be chosen before SDL starts.
void PrepareSdlEnvironment(const run::Options& o) {
    if (!o.headless) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 1);
    // SDL would turn Ctrl+C into a quit event that a headless run never reads, so a
    // run without --frames or --battles could not be stopped.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

const char* kNoDisplay =
    "humanwall: no display to open a window on. Watch the game play itself instead: "
    "./play.sh --headless --autoplay --battles 3 (or humanwall with the same flags)\n";

// A window needs an X11 or Wayland display (or a driver the user chose).
bool DisplayAvailable() {
    return std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") ||
           std::getenv("WAYLAND_DISPLAY");
}

// Without a sound card, asking SDL for one only fills the terminal with the sound
// library's complaints: go silent at once.
bool SoundDeviceLikely() {
    std::error_code ec;
    return std::getenv("SDL_AUDIODRIVER") || fs::exists("/dev/snd", ec) ||
           std::getenv("PULSE_SERVER");
}

class DesktopHost : public run::Host {
  public:
    explicit DesktopHost(const run::Options& o) : o_(o) {}

    void Report(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }

    int StartEngine(hw::World& world, hw::EngineOptions eo, std::string* audioNote) override {
        if (!o_.headless && !DisplayAvailable()) {
            std::fputs(kNoDisplay, stderr);
            return run::kExitNoDisplay;
        }
        if (!SoundDeviceLikely()) eo.silentAudio = true;
        eo.window = !o_.headless;
        // A headless run given a window size lays the screen out at that size, as a
        // window of it would, and draws there.
        const bool sized = !o_.headless || o_.windowedGiven;
        eo.offscreen = o_.headless && (!o_.screenshot.empty() || o_.windowedGiven);
        eo.width = sized ? o_.windowWidth : hw::Renderer::kReferenceWidth;
        eo.height = sized ? o_.windowHeight : hw::Renderer::kReferenceHeight;
        eo.fullscreen = o_.fullscreen;
        if (eo.window) WatchForLostWindow();
        std::string error;
        if (!hw::InstallEngine(world, eo, &error, audioNote)) {
            if (eo.window) {
                std::fprintf(stderr,
                             "humanwall: cannot open a window (%s). No display? Watch the game "
                             "play itself instead: "
                             "./play.sh --headless --autoplay --battles 3 (or humanwall with the "
                             "same flags)\n",
                             error.c_str());
                return run::kExitNoDisplay;
            }
            std::fprintf(stderr, "humanwall: %s\n", error.c_str());
            return run::kExitInternalFailure;
        }
        if (eo.window) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!driver || std::string_view(driver) == "dummy" ||
                std::string_view(driver) == "offscreen") {
                std::fputs(kNoDisplay, stderr);
                return run::kExitNoDisplay;
            }
        }
        return 0;
    }

    bool HasThreads() const override { return true; }

    std::unique_ptr<hw::PreferenceStore> OpenSave() override {
        std::string error;
        auto prefs = app::OpenSave(o_, &error);
        if (!prefs) {
            std::fprintf(stderr, "humanwall: %s\n", error.c_str());
            std::fprintf(stderr,
                         "humanwall: the saved game was left as it is; use --prefs PATH to play "
                         "with another file\n");
        }
        return prefs;
    }

    run::HostEvent ReadEvent(const SDL_Event& ev) override {
        return ev.type == SDL_QUIT ? run::HostEvent::Quit : run::HostEvent::Pass;
    }

    bool StillShown() override {
        if (!WindowLost()) return true;
        std::fputs(
            "humanwall: the window was destroyed from outside; closing as if it was closed\n",
            stderr);
        return false;
    }

    // In a window the replay keeps the recorded pace.
    void ReplayFrame(float dt) override {
        if (o_.headless) return;
        if (!replayDue_) replayDue_ = std::chrono::steady_clock::now();
        *replayDue_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<float>(dt));
        std::this_thread::sleep_until(*replayDue_);
    }

    bool KeepsFiles() const override { return true; }

  private:
    const run::Options& o_;
    std::optional<std::chrono::steady_clock::time_point> replayDue_;
};

}  // namespace

int RunSession(const run::Options& o) {
    PrepareSdlEnvironment(o);
    if (std::string why = CheckOptionPaths(o); !why.empty()) {
        std::fprintf(stderr, "humanwall: %s\n", why.c_str());
        return run::kExitBadInput;
    }
    DesktopHost host(o);
    int status = 0;
    std::unique_ptr<run::Session> session = run::Session::Start(o, host, &status);
    if (!session) return status;
    while (session->Step()) {
    }
    return session->Finish();
}

}  // namespace app
