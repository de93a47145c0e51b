// Replay files come back exactly as written, stay small for a long session, and a
// file of another version, a truncated or a damaged one is refused with a reason.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>

#include "game/replay/ReplayFile.h"

namespace game {
namespace {

using Kind = ReplayEvent::Kind;

Replay Sample(int frames) {
    Replay r;
    r.version = "1.0.0";
    r.seed = 1234567890123ull;
    r.ads = "slow";
    r.firstScene = "GamePlay";
    r.autoplay = true;
    r.humanSkill = true;
    r.shop = false;
    r.takeVideos = true;
    r.aimSeed = 99;
    r.saved = {{"Level", false, 4, 0}, {"Coin", true, 0, 12.5f}, {"Score", true, 0, -0.0f},
               {"First Blood", false, -7, 0}};
    for (int i = 0; i < frames; ++i) {
        ReplayFrame f;
        f.dt = i % 50 == 7 ? 0.0213f : 1.0f / 60.0f;
        if (i % 3 == 0)
            f.events.push_back({Kind::Move, true, static_cast<uint8_t>(i % 2), {100.25f + i % 40, 240.5f}});
        if (i % 97 == 0) f.events.push_back({Kind::Down, false, 0, {12.0f, 13.0f}});
        if (i % 97 == 1) f.events.push_back({Kind::Up, false, 0, {12.0f, 13.0f}});
        if (i == 5) {
            f.events.push_back({Kind::Background, false, 0, {}});
            f.events.push_back({Kind::Foreground, false, 0, {}});
            f.events.push_back({Kind::CoverPress, false, 0, {700, 40}});
        }
        // Two fingers at once, one held across frames, the other tapping, with the
        // mouse and a press on a cover between them.
        if (i % 89 == 3) {
            f.events.push_back({Kind::Down, false, 0, {300, 200}, 1});
            f.events.push_back({Kind::Down, false, 0, {700, 420}, 10});
            f.events.push_back({Kind::CoverPress, false, 0, {20, 30}});
            f.events.push_back({Kind::Up, false, 0, {700, 420}, 10});
            f.events.push_back({Kind::Move, true, 1, {301, 201}});
        }
        if (i % 89 == 4) f.events.push_back({Kind::Up, false, 0, {302, 202}, 1});
        f.check = static_cast<uint8_t>(i * 37);
        f.hasHash = i % 60 == 0;
        f.battleEnd = i == frames - 1;
        if (f.hasHash || f.battleEnd) f.hasHash = true, f.hash = 0x9E3779B9u * static_cast<uint32_t>(i);
        r.frames.push_back(f);
    }
    return r;
}

TEST(ReplayFileTest, ComesBackExactlyAsWritten) {
    for (int frames : {0, 1, 2000}) {
        const Replay r = Sample(frames);
        std::string error;
        const auto back = DecodeReplay(EncodeReplay(r), "1.0.0", error);
        ASSERT_TRUE(back) << error;
        EXPECT_TRUE(*back == r) << frames << " frames";
    }
}

TEST(ReplayFileTest, AnHourOfFramesWithAMoveEachIsSmall) {
    // An autoplay player moves the pointer on most frames; a person far less.
    Replay r = Sample(0);
    for (int i = 0; i < 60 * 60 * 60; ++i) {
        ReplayFrame f;
        f.dt = 1.0f / 60.0f;
        f.events.push_back({Kind::Move, true, 0, {300.0f + (i / 7) % 200, 200.0f + (i / 13) % 90}});
        f.check = static_cast<uint8_t>(i);
        r.frames.push_back(f);
    }
    const std::string bytes = EncodeReplay(r);
    EXPECT_LT(bytes.size(), 8u * r.frames.size()) << "under 8 bytes a frame";
}

void Varint(std::string& out, uint64_t v) {
    for (; v >= 0x80; v >>= 7) out += static_cast<char>(v | 0x80);
    out += static_cast<char>(v);
}

// A file around a body of our own making, whose header claims rawSize unpacked bytes.
std::string FileAround(const std::string& body, uint64_t rawSize) {
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()), 9);
    packed.resize(packedSize);
    std::string file = "HWRP\x02";
    Varint(file, 5);
    file += "1.0.0";
    Varint(file, kPlayVersion);
    Varint(file, rawSize);
    Varint(file, packed.size());
    return file + packed;
}

TEST(ReplayFileTest, RefusesOtherVersionsAndTruncatedOrDamagedFiles) {
    const std::string good = EncodeReplay(Sample(300));
    std::string error;
    ASSERT_TRUE(DecodeReplay(good, "1.0.0", error)) << error;

    struct Case {
        const char* name;
        std::string bytes;
        const char* version;
        const char* says;
    };
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    std::string otherFormat = good;
    otherFormat[4] = 3;
    // A file from before the play version: format 1, whose header went on with the sizes.
    std::string beforePlayVersion = good;
    beforePlayVersion[4] = 1;
    Replay savedNaN = Sample(3);
    savedNaN.saved[1].f = NAN;
    // A key holding an escape sequence reaches the message escaped, never raw.
    Replay escapedKey = savedNaN;
    escapedKey.saved[1].key = "Co\x1b[2Jin";
    Replay laterPlay = Sample(300);
    laterPlay.playVersion = kPlayVersion + 1;
    const std::string later = std::to_string(kPlayVersion + 1);
    const std::string playedBy = "its battles are of play version " + later +
                                 ", this game plays version " + std::to_string(kPlayVersion) +
                                 "; only a game of play version " + later + " replays it";
    // Seed, ad mode, first scene, players, aim seed, no saved values, then the frame count.
    using namespace std::string_literals;
    std::string manyFrames = "\x01\x04" "fill" "\x04" "Menu" "\x00\x01\x00"s;
    Varint(manyFrames, 100'000'000);
    Replay pastLastPointer = Sample(10);
    pastLastPointer.frames[3].events.push_back({Kind::Down, false, 0, {1, 2}, 11});
    const Case cases[] = {
        {"empty", "", "1.0.0", "truncated"},
        {"another file", "PK\x03\x04 zip file", "1.0.0", "not a replay file"},
        {"another version", good, "1.1.0", "recorded by version 1.0.0, this is version 1.1.0"},
        {"another format", otherFormat, "1.0.0", "replay format 3, this game reads format 2"},
        {"from before the play version", beforePlayVersion, "1.0.0",
         "recorded before replays named their play version"},
        {"another play version", EncodeReplay(laterPlay), "1.0.0", playedBy.c_str()},
        {"a saved value that is no number", EncodeReplay(savedNaN), "1.0.0",
         "saved value \"Coin\" is not a number"},
        {"a saved key with an escape sequence", EncodeReplay(escapedKey), "1.0.0",
         "saved value \"Co\\x1b[2Jin\" is not a number"},
        {"cut in the header", good.substr(0, 7), "1.0.0", "truncated"},
        {"cut in the body", good.substr(0, good.size() - 10), "1.0.0", "truncated"},
        {"one byte short", good.substr(0, good.size() - 1), "1.0.0", "truncated"},
        {"a byte changed", flipped, "1.0.0", "damaged"},
        {"bytes after the end", good + "xyz", "1.0.0", "damaged"},
        // A few bytes must not make the game set aside gigabytes: neither a body larger
        // than any replay nor more frames than the body has room for.
        {"a body beyond the bound", FileAround(std::string(64, '\0'), kMostReplayBytes + 1),
         "1.0.0", "damaged: its header gives an impossible body size"},
        {"more frames than bytes", FileAround(manyFrames, manyFrames.size()), "1.0.0",
         "damaged: it claims 100000000 frames"},
        {"a pointer past the last", EncodeReplay(pastLastPointer), "1.0.0",
         "damaged: frame 4 names pointer 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(DecodeReplay(c.bytes, c.version, why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace game
