// One run of the game, from the first scene to the last frame, as every host runs it: Start
// puts the world, the engine and the game together and opens the first scene; Step plays one
// step of the host's loop (the platform's events, then World::Play); Finish saves and ends the
// run. The desktop program calls Step in a loop of its own (app::RunSession); a browser page,
// whose loop is the browser's, calls it from its animation frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Subscription.h"
#include "engine/scene/FrameSystem.h"
#include "engine/setup/EngineSetup.h"
#include "engine/time/FrameTimer.h"
#include "game/replay/ReplayFile.h"
#include "run/Options.h"

union SDL_Event;

namespace hw {
class AssetStore;
class MemoryPreferenceStore;
class PreferenceStore;
class World;
}  // namespace hw
namespace game {
class AutoPlayer;
class ReplayPlayer;
class ReplayRecorder;
}  // namespace game

namespace run {

class AutoplayTurn;
class SaveWatch;

// What a host makes of one of its platform's events before the engine reads it.
enum class HostEvent {
    Pass,        // the engine's alone
    Background,  // the game goes to the background, as when its window loses the focus
    Foreground,  // back from a background the player never left (a phone turned back)
    Quit,        // the run ends once this frame's events are read
};

// What each host does its own way; the session asks it at these points.
class Host {
  public:
    virtual ~Host() = default;
    // A line the player must read.
    virtual void Report(const std::string& line) = 0;
    // Gives the world its engine as this platform has it (a window, a canvas, memory, none),
    // with what the session decided already in engine (silentAudio); a host may only make
    // the game more silent, as one with no sound device does. 0, or the exit status that
    // ends the run, the reason reported. audioNote gets the line that says why the game is
    // silent, if it is.
    virtual int StartEngine(hw::World& world, hw::EngineOptions engine,
                            std::string* audioNote) = 0;
    // Whether this platform can let the ad network answer from a thread of its own, on the
    // real clock (the session decides whether a run may).
    virtual bool HasThreads() const = 0;
    // How many frames one Step plays, the last of them drawn (World::Play): more than one on
    // a host whose loop is not its own and that plays a run faster than it shows it (the
    // page's autoplay player, whose loop is the browser's animation frame).
    virtual int FramesPerStep() const { return 1; }
    // Whether this platform writes the game's sound files after the run has started (a page
    // fetches them after its first frame, so the menu is drawn sooner): a scene then loads
    // with a sound that is not there yet, which plays nothing until it comes. Elsewhere a
    // missing sound refuses the run, named.
    virtual bool SoundsArriveLater() const { return false; }
    // The player's own saved progress; null, the reason reported, ends the run with status
    // 2. Not asked when the run plays on a save in memory (Session::Start says when).
    virtual std::unique_ptr<hw::PreferenceStore> OpenSave() = 0;
    // Saving has started to fail, for this reason: the game says so in a line and on its own
    // screen (SaveWatch) until a save works again; a host with a place of its own for such
    // news (the page's notices beside the canvas) shows it there too.
    virtual void SaveFailing(const std::string& /*reason*/) {}
    virtual HostEvent ReadEvent(const SDL_Event&) { return HostEvent::Pass; }
    // After each frame's events: false ends the run, as a quit does.
    virtual bool StillShown() { return true; }
    // A replay is about to show a frame of dt recorded seconds.
    virtual void ReplayFrame(float /*dt*/) {}
    // Whether the paths the command line names are files of this platform (the desktop's
    // are; a page has none), so that replays can be recorded and played.
    virtual bool KeepsFiles() const { return false; }
    // Replay files: one read (nullopt, with *error, when it cannot be played), one written
    // (false, with *error); *bytes is the size written. On a host that keeps files they are
    // read and written as files; a host may read them from elsewhere (a fuzzer's input).
    virtual std::optional<game::Replay> ReadReplay(const std::string& path, std::string* error);
    virtual bool WriteReplay(const std::string& path, const game::Replay& replay,
                             std::size_t* bytes, std::string* error);
};

class Session {
  public:
    // Everything before the first frame. Null when the run is over already (--check, or what
    // refused it), with *status its exit status (run/ExitStatus.h). The host outlives the
    // session.
    static std::unique_ptr<Session> Start(const Options& options, Host& host, int* status);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The platform's events, then the host's frames (FramesPerStep), played by the world
    // (World::Play), which says what each frame runs and which tick is drawn. A run watched as
    // it plays steps by the real time since the last Step (since Start, for the first),
    // measured here for every host; one that is not steps by World::kFixedFrame, and a replay
    // one recorded frame a step, by its recorded time. False when the run is over: quit,
    // --frames or --battles reached, the replay's end, or a failure.
    bool Step();
    // Saves the --screenshot and the --record file, prints the autoplay summary, unloads the
    // scene and saves; the exit status. Called once, after the last Step.
    int Finish();

    hw::World& GetWorld() { return *world_; }

  private:
    Session(const Options& options, Host& host);
    // Whether the run goes on to its first frame; else *status is its exit status.
    bool Open(int* status);
    // Who reports the battles, who records the session and who replays it.
    void StartPlayers();
    // Whether the run plays at the pace it is shown and heard. One that does not (headless,
    // or several frames a step) steps by the fixed frame time, plays silent and has the ad
    // network answer on the frame clock, so that a seed gives the same run on every host.
    bool Watched() const;
    // The platform's events; false when they end the run.
    bool ReadEvents();
    // The frame the run ends with by its count (--frames, or a replay's length), if it has one.
    std::optional<int64_t> LastFrame() const;
    // After every other system's end of the frame: counts the frame and ends the run, and so
    // the step, when the frame ends it.
    void FrameEnded(hw::World& world);

    Options options_;
    Host& host_;
    std::optional<game::Replay> replay_;
    std::unique_ptr<hw::AssetStore> assets_;
    // The saves outlive the world, whose scene may still write as it goes.
    std::unique_ptr<hw::MemoryPreferenceStore> replayPrefs_;
    std::unique_ptr<hw::PreferenceStore> prefs_;
    std::unique_ptr<hw::World> world_;
    std::unique_ptr<SaveWatch> saveWatch_;
    std::string firstScene_;
    std::unique_ptr<game::AutoPlayer> autoplayer_;
    hw::Subscription battleReports_;  // the autoplay player's, printed and counted
    std::unique_ptr<AutoplayTurn> autoplayTurn_;
    std::unique_ptr<game::ReplayRecorder> recorder_;
    std::unique_ptr<game::ReplayPlayer> replayer_;
    std::optional<hw::PhaseHook<Session, &Session::FrameEnded>> frameEnd_;
    int battlesDone_ = 0;
    int64_t frames_ = 0;
    bool over_ = false;
    hw::FrameTimer realClock_;
    int status_ = 0;
};

}  // namespace run
