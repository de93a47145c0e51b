// One run of the game: from the first scene to the last frame.
#pragma once

#include "app/Options.h"

namespace app {
// Returns the exit status: 0 success, 2 bad input (flags, data, a damaged save), 1 internal
// failure.
int RunSession(const Options& options);
}  // namespace app
