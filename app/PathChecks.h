// What the flags name on disk, looked at before anything is made or written.
#pragma once

#include <string>

#include "run/Options.h"

namespace app {

// Empty when every path of the run can be used, else one line naming the flag and the path:
// --assets is a folder of the game's data; what is written (--prefs, --screenshot, --record)
// is a plain file or nothing yet, in a folder that exists and takes a new file (none is made
// for a path given by hand); what is read (--replay, an existing --prefs) is a plain file;
// and no two of them, nor the save the run plays on, are one file.
std::string CheckOptionPaths(const run::Options& o);

}  // namespace app
