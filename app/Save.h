// Which saved progress a run plays on.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "run/Options.h"
#include "engine/prefs/PreferenceStore.h"

namespace app {

// --prefs PATH, else the player's own save; but the autoplay player without --prefs
// plays on a save of its own that lives in memory, so that watching the game play
// itself never moves a player's progress on. Null, with error set, when the file
// cannot be used.
std::unique_ptr<hw::PreferenceStore> OpenSave(const run::Options& options, std::string* error);
// The file that save is, or nullopt for a run that keeps its save in memory (the autoplay
// player's own, or a replay's recorded progress).
std::optional<std::filesystem::path> SaveFile(const run::Options& options);

}  // namespace app
