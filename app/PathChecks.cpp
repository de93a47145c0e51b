#include "app/PathChecks.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "app/Save.h"
#include "engine/base/Text.h"
#include "engine/data/Files.h"

namespace app {

namespace fs = std::filesystem;

namespace {

struct Named {
    const char* flag;  // "--record", or "the save" for the player's own file
    fs::path path;
    bool written;
    bool save = false;  // the save the run plays on
};

std::string Name(const Named& n) { return std::string(n.flag) + " " + hw::Quoted(n.path.string()); }

std::string CheckAssets(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "--assets " + hw::Quoted(dir) + " is not a folder";
    if (!fs::is_directory(fs::path(dir) / "scenes", ec))
        return "--assets " + hw::Quoted(dir) + ": no scenes folder there";
    return {};
}

}  // namespace

std::string CheckOptionPaths(const run::Options& o) {
    if (!o.assetsDir.empty())
        if (std::string why = CheckAssets(o.assetsDir); !why.empty()) return why;

    std::vector<Named> named;
    if (const auto save = SaveFile(o)) {
        named.push_back({o.prefsPath.empty() ? "the save" : "--prefs", *save, true, true});
    }
    if (!o.screenshot.empty()) named.push_back({"--screenshot", o.screenshot, true});
    if (!o.record.empty()) named.push_back({"--record", o.record, true});
    if (!o.replay.empty()) named.push_back({"--replay", o.replay, false});

    std::error_code ec;
    for (const Named& n : named) {
        // The player's own save is made, folders and all, where the game keeps it; its
        // problems are the save's to tell (with what to do about them).
        if (n.save && o.prefsPath.empty()) continue;
        const std::string kind = hw::NotAPlainFile(n.path);
        if (kind == "a folder" && n.written) return Name(n) + " is a folder; give a file name in it";
        if (!kind.empty()) return Name(n) + " is " + kind + ", not a plain file";
        // A save that is there is opened as it is: the store says what it needs of its folder.
        if (!n.written || (n.save && fs::exists(n.path, ec))) continue;
        if (std::string why = hw::CannotWrite(n.path); !why.empty()) return Name(n) + why;
    }
    // A file written over another of the run would lose it: a screenshot over the save is the
    // player's progress gone.
    for (std::size_t i = 0; i < named.size(); ++i)
        for (std::size_t j = i + 1; j < named.size(); ++j)
            if ((named[i].written || named[j].written) &&
                hw::SameFile(named[i].path, named[j].path))
                return Name(named[j]) + " is the same file as " + Name(named[i]) +
                       "; give it another name";
    return {};
}

}  // namespace app
