// Where the player's saved progress lives on disk.
#pragma once

#include <filesystem>

namespace hw {

// $XDG_DATA_HOME/humanwall/prefs.sqlite3 when XDG_DATA_HOME is set and absolute, otherwise
// $HOME/.local/share/humanwall/prefs.sqlite3. When HOME is unset or not absolute the home folder
// comes from the user database; if even that is missing the path is relative to the working
// folder, which still beats refusing to save at all.
std::filesystem::path DefaultPrefsPath();

}  // namespace hw
