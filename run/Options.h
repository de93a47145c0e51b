// The command line of humanwall.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Text.h"

namespace run {

struct Options {
    bool help = false;
    bool version = false;
    bool check = false;
    bool headless = false;
    bool autoplay = false;
    std::string autoplayShop = "cheapest";  // or "none"
    std::string autoplaySkill = "perfect";  // or "human"
    bool mute = false;
    bool fullscreen = false;
    int windowWidth = 1280, windowHeight = 768;
    bool windowedGiven = false;  // --windowed on the line: a headless run draws at that size
    std::string prefsPath;
    std::string assetsDir;
    uint64_t seed = 1;
    bool seedGiven = false;
    std::optional<int> level;
    std::optional<int64_t> frames;
    std::optional<int> battles;
    std::string screenshot;
    std::string ads = "fill";
    bool adsGiven = false;  // --ads on the line: the autoplay player takes rewarded videos too
    std::string record;  // write the session to this replay file
    std::string replay;  // play this replay file back

    // The run plays on a save of its own, in memory, and leaves the player's saved game as it
    // is: a replay starts from the progress it recorded, and the autoplay player without
    // --prefs plays from level 1, so that watching the game play itself never moves a
    // player's progress on.
    bool SavesInMemory() const { return !replay.empty() || (autoplay && prefsPath.empty()); }
};

// Parses argv; on a bad flag returns nullopt and sets error to one line naming it. A flag
// given twice is refused: which of the two was meant cannot be known.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
// A value for a message: in quotes, with control characters escaped, so that a message
// stays on its one line.
using hw::Quoted;
const char* UsageText();

}  // namespace run
