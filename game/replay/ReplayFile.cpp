#include "game/replay/ReplayFile.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

#include "engine/base/Text.h"
#include "engine/data/Files.h"

#include "engine/input/Pointer.h"

namespace game {

namespace {

constexpr char kMark[4] = {'H', 'W', 'R', 'P'};
// Format 2 added the play version; a format 1 file cannot say how its battles played.
constexpr uint8_t kFormat = 2;
constexpr uint8_t kFormatBeforePlayVersion = 1;
constexpr uint8_t kEndOfFrames = 0xEE;
// No session needs more; a larger count is a damaged file, not a reason to allocate.
constexpr uint64_t kMostFrames = 100'000'000;
// The unpacked body is bounded as the file is: a few bytes of a damaged header must not
// make the game set aside gigabytes.
constexpr uint64_t kMostBody = kMostReplayBytes;
// Each frame takes at least its flags and its check byte.
constexpr uint64_t kLeastFrameBytes = 2;

enum FrameFlag : uint8_t { kNewDt = 1, kHash = 2, kBattleEnd = 4, kEvents = 8 };
enum EventBits : uint8_t {
    kKindMask = 0x07,
    kTickShift = 3,
    kTickMask = 0x18,
    kSameX = 0x20,
    kSameY = 0x40,
    kInFrame = 0x80,
};
// An entry of a frame's events of this kind is no event: it names the pointer of the
// pointer events after it, until the next such entry. A file starts with the mouse's,
// so a session played with the mouse alone has none.
constexpr uint8_t kPointerEntry = 5;
enum ReporterBits : uint8_t { kAutoplay = 1, kHuman = 2, kShop = 4, kVideos = 8 };

class Writer {
  public:
    void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
    void Varint(uint64_t v) {
        while (v >= 0x80) {
            Byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<uint8_t>(v));
    }
    void Signed(int64_t v) { Varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Text(const std::string& s) {
        Varint(s.size());
        out_ += s;
    }
    std::string& Bytes() { return out_; }

  private:
    std::string out_;
};

class Reader {
  public:
    Reader(const std::string& in, std::string& error, const char* part)
        : in_(in), error_(error), part_(part) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return pos_ == in_.size(); }
    std::size_t Pos() const { return pos_; }
    uint8_t Byte() {
        if (pos_ >= in_.size()) return Fail("truncated: it ends inside its " + std::string(part_));
        return static_cast<uint8_t>(in_[pos_++]);
    }
    uint64_t Varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64 && ok_; shift += 7) {
            const uint8_t b = Byte();
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        return Fail("damaged: a number in its " + std::string(part_) + " does not end");
    }
    int64_t Signed() {
        const uint64_t z = Varint();
        return static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1));
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
    float Float() {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string Text() {
        const uint64_t n = Varint();
        if (!ok_) return {};
        if (n > in_.size() - pos_) {
            Fail("truncated: it ends inside a text of its " + std::string(part_));
            return {};
        }
        std::string s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    uint8_t Fail(const std::string& why) {
        if (ok_) error_ = why;
        ok_ = false;
        pos_ = in_.size();
        return 0;
    }

  private:
    const std::string& in_;
    std::string& error_;
    const char* part_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

bool IsPointer(ReplayEvent::Kind k) {
    return k == ReplayEvent::Kind::Down || k == ReplayEvent::Kind::Move ||
           k == ReplayEvent::Kind::Up || k == ReplayEvent::Kind::CoverPress;
}

// The events that belong to one pointer (a cover takes any press).
bool IsQueued(ReplayEvent::Kind k) {
    return k == ReplayEvent::Kind::Down || k == ReplayEvent::Kind::Move ||
           k == ReplayEvent::Kind::Up;
}

}  // namespace

std::string EncodeReplay(const Replay& r) {
    Writer body;
    body.Varint(r.seed);
    body.Text(r.ads);
    body.Text(r.firstScene);
    body.Byte(static_cast<uint8_t>((r.autoplay ? kAutoplay : 0) | (r.humanSkill ? kHuman : 0) |
                                   (r.shop ? kShop : 0) | (r.takeVideos ? kVideos : 0)));
    body.Varint(r.aimSeed);
    body.Varint(r.saved.size());
    for (const ReplaySavedValue& v : r.saved) {
        body.Text(v.key);
        body.Byte(v.isFloat ? 1 : 0);
        if (v.isFloat)
            body.Float(v.f);
        else
            body.Signed(v.i);
    }
    body.Varint(r.frames.size());
    float dt = 0;
    hw::Vec2 last{};
    uint8_t pointer = 0;
    for (const ReplayFrame& f : r.frames) {
        uint8_t flags = 0;
        if (std::memcmp(&f.dt, &dt, sizeof dt) != 0) flags |= kNewDt;
        if (f.hasHash) flags |= kHash;
        if (f.battleEnd) flags |= kBattleEnd;
        if (!f.events.empty()) flags |= kEvents;
        body.Byte(flags);
        if (flags & kNewDt) body.Float(f.dt);
        dt = f.dt;
        if (flags & kEvents) {
            std::size_t entries = f.events.size();
            uint8_t now = pointer;
            for (const ReplayEvent& e : f.events)
                if (IsQueued(e.kind) && e.pointer != now) {
                    now = e.pointer;
                    ++entries;
                }
            body.Varint(entries);
            for (const ReplayEvent& e : f.events) {
                if (IsQueued(e.kind) && e.pointer != pointer) {
                    body.Byte(kPointerEntry);
                    body.Byte(e.pointer);
                    pointer = e.pointer;
                }
                uint8_t head = static_cast<uint8_t>(e.kind);
                head |= static_cast<uint8_t>((e.tick << kTickShift) & kTickMask);
                if (e.inFrame) head |= kInFrame;
                const bool pointer = IsPointer(e.kind);
                if (pointer && std::memcmp(&e.pos.x, &last.x, 4) == 0) head |= kSameX;
                if (pointer && std::memcmp(&e.pos.y, &last.y, 4) == 0) head |= kSameY;
                body.Byte(head);
                if (pointer) {
                    if (!(head & kSameX)) body.Float(e.pos.x);
                    if (!(head & kSameY)) body.Float(e.pos.y);
                    last = e.pos;
                }
            }
        }
        body.Byte(f.check);
        if (flags & kHash) body.U32(f.hash);
    }
    body.Byte(kEndOfFrames);

    const std::string& raw = body.Bytes();
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);

    Writer file;
    for (char c : kMark) file.Byte(static_cast<uint8_t>(c));
    file.Byte(kFormat);
    file.Text(r.version);
    file.Varint(r.playVersion);
    file.Varint(raw.size());
    file.Varint(packed.size());
    file.Bytes() += packed;
    return std::move(file.Bytes());
}

std::optional<Replay> DecodeReplay(const std::string& bytes, const std::string& expectedVersion,
                                   std::string& error) {
    Reader head(bytes, error, "header");
    for (char c : kMark)
        if (head.Byte() != static_cast<uint8_t>(c)) {
            if (head.Ok()) error = "not a replay file (it does not begin with HWRP)";
            return std::nullopt;
        }
    const uint8_t format = head.Byte();
    if (head.Ok() && format == kFormatBeforePlayVersion) {
        error = "recorded before replays named their play version (format 1); this game "
                "plays version " + std::to_string(kPlayVersion) + " and replays only files of it";
        return std::nullopt;
    }
    if (head.Ok() && format != kFormat) {
        error = "replay format " + std::to_string(format) + ", this game reads format " +
                std::to_string(kFormat);
        return std::nullopt;
    }
    Replay r;
    r.version = head.Text();
    if (head.Ok() && r.version != expectedVersion) {
        error = "recorded by version " + hw::Escaped(r.version) + ", this is version " + expectedVersion;
        return std::nullopt;
    }
    const uint64_t playVersion = head.Varint();
    if (head.Ok() && playVersion != kPlayVersion) {
        error = "its battles are of play version " + std::to_string(playVersion) +
                ", this game plays version " + std::to_string(kPlayVersion) +
                "; only a game of play version " + std::to_string(playVersion) + " replays it";
        return std::nullopt;
    }
    r.playVersion = static_cast<uint32_t>(playVersion);
    const uint64_t rawSize = head.Varint();
    const uint64_t packedSize = head.Varint();
    if (!head.Ok()) return std::nullopt;
    if (rawSize > kMostBody) {
        error = "damaged: its header gives an impossible body size";
        return std::nullopt;
    }
    const std::size_t at = head.Pos();
    if (packedSize > bytes.size() - at) {
        error = "truncated: " + std::to_string(bytes.size() - at) + " of its " +
                std::to_string(packedSize) + " packed bytes are there";
        return std::nullopt;
    }
    if (packedSize < bytes.size() - at) {
        error = "damaged: " + std::to_string(bytes.size() - at - packedSize) +
                " bytes follow its end";
        return std::nullopt;
    }
    std::string raw(rawSize, '\0');
    uLongf got = static_cast<uLongf>(rawSize);
    const int z = uncompress(reinterpret_cast<Bytef*>(raw.data()), &got,
                             reinterpret_cast<const Bytef*>(bytes.data() + at),
                             static_cast<uLong>(packedSize));
    if (z != Z_OK || got != rawSize) {
        error = std::string("damaged: its packed body does not unpack (") +
                (z == Z_DATA_ERROR ? "bad data or checksum" : z == Z_BUF_ERROR ? "wrong size" : "zlib error") + ")";
        return std::nullopt;
    }

    Reader in(raw, error, "body");
    r.seed = in.Varint();
    r.ads = in.Text();
    r.firstScene = in.Text();
    const uint8_t reporter = in.Byte();
    if (reporter & ~(kAutoplay | kHuman | kShop | kVideos))
        in.Fail("damaged: its player settings are unknown");
    r.autoplay = reporter & kAutoplay;
    r.humanSkill = reporter & kHuman;
    r.shop = reporter & kShop;
    r.takeVideos = reporter & kVideos;
    r.aimSeed = in.Varint();
    const uint64_t savedCount = in.Varint();
    if (in.Ok() && savedCount > 1000) in.Fail("damaged: it claims " + std::to_string(savedCount) + " saved values");
    for (uint64_t i = 0; i < savedCount && in.Ok(); ++i) {
        ReplaySavedValue v;
        v.key = in.Text();
        const uint8_t type = in.Byte();
        if (type > 1) in.Fail("damaged: saved value " + hw::Quoted(v.key) + " has no known type");
        v.isFloat = type == 1;
        if (v.isFloat)
            v.f = in.Float();
        else
            v.i = static_cast<int>(in.Signed());
        // A save never holds one, so no recording does.
        if (in.Ok() && v.isFloat && std::isnan(v.f))
            in.Fail("damaged: saved value " + hw::Quoted(v.key) + " is not a number");
        r.saved.push_back(std::move(v));
    }
    const uint64_t frameCount = in.Varint();
    if (in.Ok() && (frameCount > kMostFrames || frameCount > (raw.size() - in.Pos()) / kLeastFrameBytes))
        in.Fail("damaged: it claims " + std::to_string(frameCount) + " frames");
    if (in.Ok()) r.frames.reserve(frameCount);
    float dt = 0;
    hw::Vec2 last{};
    uint8_t pointer = 0;
    for (uint64_t i = 0; i < frameCount && in.Ok(); ++i) {
        ReplayFrame f;
        const uint8_t flags = in.Byte();
        if (flags & ~(kNewDt | kHash | kBattleEnd | kEvents))
            in.Fail("damaged: frame " + std::to_string(i + 1) + " has unknown flags");
        if (flags & kNewDt) dt = in.Float();
        f.dt = dt;
        if (flags & kEvents) {
            const uint64_t n = in.Varint();
            if (in.Ok() && n > 10000) in.Fail("damaged: frame " + std::to_string(i + 1) + " claims " + std::to_string(n) + " events");
            for (uint64_t k = 0; k < n && in.Ok(); ++k) {
                ReplayEvent e;
                const uint8_t h = in.Byte();
                const uint8_t kind = h & kKindMask;
                if (h == kPointerEntry) {
                    pointer = in.Byte();
                    if (in.Ok() && pointer >= hw::kMaxPointers) {
                        in.Fail("damaged: frame " + std::to_string(i + 1) + " names pointer " + std::to_string(pointer));
                        break;
                    }
                    continue;
                }
                if (kind == kPointerEntry || kind > static_cast<uint8_t>(ReplayEvent::Kind::Foreground)) {
                    in.Fail("damaged: frame " + std::to_string(i + 1) + " has an event of unknown kind " + std::to_string(kind));
                    break;
                }
                e.kind = static_cast<ReplayEvent::Kind>(kind);
                e.inFrame = h & kInFrame;
                e.tick = static_cast<uint8_t>((h & kTickMask) >> kTickShift);
                if (IsQueued(e.kind)) e.pointer = pointer;
                if (IsPointer(e.kind)) {
                    e.pos.x = (h & kSameX) ? last.x : in.Float();
                    e.pos.y = (h & kSameY) ? last.y : in.Float();
                    last = e.pos;
                }
                f.events.push_back(e);
            }
        }
        f.check = in.Byte();
        f.hasHash = flags & kHash;
        f.battleEnd = flags & kBattleEnd;
        if (f.hasHash) f.hash = in.U32();
        r.frames.push_back(std::move(f));
    }
    if (in.Ok() && in.Byte() != kEndOfFrames && in.Ok())
        in.Fail("damaged: its frames do not end where it says");
    if (in.Ok() && !in.AtEnd()) in.Fail("damaged: bytes follow the end of its frames");
    if (!in.Ok()) return std::nullopt;
    return r;
}

bool WriteReplayFile(const std::string& path, const std::string& bytes, std::string& error) {
    return hw::ReplaceFile(path, bytes, error);
}

std::optional<Replay> ReadReplayFile(const std::string& path, const std::string& expectedVersion,
                                     std::string& error) {
    std::string bytes;
    if (!hw::ReadWholeFile(path, kMostReplayBytes, bytes, error)) return std::nullopt;
    return DecodeReplay(bytes, expectedVersion, error);
}

}  // namespace game
