// A new, empty folder of the test's own under the system's temporary folder. mkdtemp names it,
// so a folder that an earlier, killed run left behind under a reused process id is never taken
// for a fresh one (its files would shadow the game's assets).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace hw::test {

inline std::filesystem::path FreshTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder like " + pattern);
    return pattern;
}

}  // namespace hw::test
