// The program's exit statuses, as --help and the README give them.
#pragma once

namespace run {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitInternalFailure = 1,
    kExitBadInput = 2,  // flags, data, a damaged save
    kExitNoDisplay = 3,  // a window was asked for and there is no display to open it on
};

}  // namespace run
