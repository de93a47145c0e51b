// A recorded session: everything needed to play it again frame by frame, and the
// state hashes it must reach. The file is small: a short plain header (mark,
// format, game version, play version), then one zlib-packed body. README.md ("Replays")
// describes the layout byte by byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "game/replay/PlayVersion.h"

namespace game {

struct ReplayEvent {
    enum class Kind : uint8_t {
        Down,        // pointer pressed (reference pixels)
        Move,        // pointer moved
        Up,          // pointer released
        CoverPress,  // a press on a full-screen ad
        Background,  // the game went to the background (focus lost, minimised)
        // (5 is taken in files: it names the pointer of the events after it.)
        Foreground = 6,  // back from a background the player never left (a phone turned back)
    };
    Kind kind = Kind::Move;
    // Made while the frame ran (by the autoplay player), not before it by the host,
    // in this game tick of the frame (double speed runs two).
    bool inFrame = false;
    uint8_t tick = 0;
    hw::Vec2 pos{};
    // Whose press, move or release: the mouse (0) or a finger (1 and up).
    uint8_t pointer = 0;
    friend bool operator==(const ReplayEvent&, const ReplayEvent&) = default;
};

struct ReplayFrame {
    float dt = 0;  // the frame time the host passed to the frame
    std::vector<ReplayEvent> events;
    uint8_t check = 0;       // low byte of the state hash after the frame
    bool hasHash = false;    // the full hash is kept too
    bool battleEnd = false;  // a battle's report came in this frame
    uint32_t hash = 0;
    friend bool operator==(const ReplayFrame&, const ReplayFrame&) = default;
};

struct ReplaySavedValue {
    std::string key;
    bool isFloat = false;
    int i = 0;
    float f = 0;
    friend bool operator==(const ReplaySavedValue&, const ReplaySavedValue&) = default;
};

struct Replay {
    std::string version;  // the game version that recorded it
    uint32_t playVersion = kPlayVersion;  // how its battles played (game/replay/PlayVersion.h)
    uint64_t seed = 1;
    std::string ads = "fill";
    std::string firstScene = "Menu";
    // Who reported the battles: the autoplay player (with its skill, shop rule and aim
    // seed) or, for a person's session, a watcher. A replay runs the same one with its
    // hands off the pointer, so that it reports the same battle lines.
    bool autoplay = false;
    bool humanSkill = false;
    bool shop = true;
    bool takeVideos = false;
    uint64_t aimSeed = 1;
    std::vector<ReplaySavedValue> saved;  // the saved progress when the session began
    std::vector<ReplayFrame> frames;
    friend bool operator==(const Replay&, const Replay&) = default;
};

// The largest replay file read, and the largest body unpacked. The longest session we
// expect is four hours of a person's play at 60 frames a second with a pointer event and a
// new frame time in every frame: 16 bytes a frame unpacked, 13.8 MB for 864,000 frames,
// and no smaller packed. 64 MiB is more than four times that (a 15-battle autoplay
// session is about 300 KB). Anything larger is refused before it is read.
constexpr uint64_t kMostReplayBytes = 64ull << 20;

// The bytes of a replay file, and back. Decode refuses a file of another format, game
// version or play version, a truncated or damaged one, with error naming what is wrong.
std::string EncodeReplay(const Replay& replay);
std::optional<Replay> DecodeReplay(const std::string& bytes, const std::string& expectedVersion,
                                   std::string& error);

// Writes the bytes of EncodeReplay whole, or leaves no file.
bool WriteReplayFile(const std::string& path, const std::string& bytes, std::string& error);
std::optional<Replay> ReadReplayFile(const std::string& path, const std::string& expectedVersion,
                                     std::string& error);

}  // namespace game
