#include "engine/prefs/PrefsPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace hw {

namespace {

// Empty, relative and unset all count as "not given": the XDG rules say relative values are
// to be ignored, and a relative HOME would make the save move with the working folder.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return std::filesystem::path(value);
}

std::filesystem::path HomeFromUserDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) {
        size = 16384;
    }
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return {};
    }
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::filesystem::path DefaultPrefsPath() {
    std::filesystem::path dataHome = AbsoluteFromEnv("XDG_DATA_HOME");
    if (dataHome.empty()) {
        std::filesystem::path home = AbsoluteFromEnv("HOME");
        if (home.empty()) {
            home = HomeFromUserDatabase();
        }
        dataHome = home / ".local" / "share";
    }
    return dataHome / "humanwall" / "prefs.sqlite3";
}

}  // namespace hw
