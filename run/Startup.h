// What is checked before a run creates or writes anything: the paths the flags name, the
// scenes the game will load and the level --level asks for.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/FrameSystem.h"
#include "run/Options.h"

namespace hw {
class World;
class PreferenceStore;
}  // namespace hw
namespace game {
class AdOverlay;
}

namespace run {
class Host;

// 0 to go on; else the exit status, with the reasons printed. The world's layers and physics
// settings are loaded already. *levelCount, when given, gets the number of levels of the
// battle scene's table.
int CheckBeforeRun(const Options& o, hw::World& world, int* levelCount = nullptr);

// Everything the game loads besides scenes and templates, including what only code names:
// every sprite of sprites/ parsed and drawn once at its own size, every sound of sounds/
// decoded, the fonts opened and drawn with. One line for each that cannot be used.
void CheckMedia(hw::World& world, std::vector<std::string>& errors);

// Progress that could not be saved is never lost in silence: when saving starts to fail, one
// line naming the file and the reason, and a notice on screen until a save works again.
// It looks at the end of every frame of the world it watches.
class SaveWatch : public hw::FrameSystem {
  public:
    // Watches the world's save; the notice is drawn by the world's overlay, when it has one,
    // and the host is told too (Host::SaveFailing).
    SaveWatch(hw::World& world, Host& host);
    void Run(hw::World&) override { Check(); }
    // Now (a battle's report asks before it is printed).
    void Check();
    bool Failing() const { return failing_; }
    // At the end of the run the unsaved writes are tried once more. The exit status: 0, or 1
    // when progress is lost.
    int Finish();

  private:
    hw::PreferenceStore& prefs_;
    Host& host_;
    game::AdOverlay* overlay_;
    bool failing_ = false;
};
}  // namespace run
