// The desktop program's run: a window (or none, headless), the save file and its own frame
// loop.
#pragma once

#include "run/Options.h"

namespace app {

// Returns the exit status (run/ExitStatus.h).
int RunSession(const run::Options& options);

}  // namespace app
