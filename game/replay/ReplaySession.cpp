#include "game/replay/ReplaySession.h"

#include <cstdio>

#include "engine/render/ScreenLayout.h"
#include "engine/scene/World.h"

namespace game {

namespace {
// A full hash at least this often, besides every battle's end.
constexpr std::size_t kFullHashEvery = 60;

std::string Hex(uint32_t h) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(h));
    return buf;
}
}  // namespace

// ---------------------------------------------------------------- recording

ReplayRecorder::ReplayRecorder(hw::World& world, Replay header)
    : world_(world), replay_(std::move(header)) {
    replay_.frames.clear();
    if (auto* input = world_.Get<hw::Input>()) {
        queued_ = input->OnQueued.Subscribe(hw::Bind<&ReplayRecorder::Queued>(this));
        coverPressed_ = input->OnCoverPressed.Subscribe(hw::Bind<&ReplayRecorder::CoverPressed>(this));
    }
}

// The subscriptions go with it (and hold nothing if the input went first).
ReplayRecorder::~ReplayRecorder() = default;

void ReplayRecorder::Add(ReplayEvent e) {
    e.inFrame = inFrame_;
    if (inFrame_) e.tick = static_cast<uint8_t>(world_.Clock().Frame() - firstTick_);
    pending_.events.push_back(e);
}

void ReplayRecorder::Queued(int kind, hw::PointerId id, hw::Vec2 ref) {
    ReplayEvent e;
    e.kind = static_cast<ReplayEvent::Kind>(kind);
    e.pointer = id;
    e.pos = ref;
    Add(e);
}

void ReplayRecorder::CoverPressed(hw::Vec2 ref) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::CoverPress;
    e.pos = ref;
    Add(e);
}

void ReplayRecorder::Background() {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Background;
    Add(e);
}

void ReplayRecorder::Foreground() {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Foreground;
    Add(e);
}

void ReplayRecorder::FrameStarting(hw::World& world) {
    pending_.dt = world.RealFrameSeconds();
    inFrame_ = true;
    firstTick_ = world_.Clock().Frame();
}

void ReplayRecorder::FrameDone(hw::World&) {
    inFrame_ = false;
    const uint32_t hash = world_.StateHash();
    pending_.check = static_cast<uint8_t>(hash);
    pending_.battleEnd = battleEnd_;
    pending_.hasHash = battleEnd_ || replay_.frames.size() % kFullHashEvery == 0;
    pending_.hash = pending_.hasHash ? hash : 0;
    battleEnd_ = false;
    replay_.frames.push_back(std::move(pending_));
    pending_ = {};
}

// ---------------------------------------------------------------- playing back

ReplayPlayer::ReplayPlayer(hw::World& world, const Replay& replay)
    : FrameSystem(world, hw::FramePhase::Players, kOrder), world_(world), replay_(replay) {}

ReplayPlayer::~ReplayPlayer() = default;

namespace {
void Apply(hw::World& world, const ReplayEvent& e) {
    auto* input = world.Get<hw::Input>();
    switch (e.kind) {
        case ReplayEvent::Kind::Down:
        case ReplayEvent::Kind::Move:
        case ReplayEvent::Kind::Up:
            if (input) input->QueueRecorded(static_cast<int>(e.kind), e.pointer, e.pos);
            break;
        case ReplayEvent::Kind::CoverPress:
            // Recorded where the pointer was on the field; the ad is on the canvas.
            if (input && input->Cover())
                input->Cover()->CoverPress(hw::ScreenLayout::Of(world).FieldToCanvas(e.pos));
            break;
        case ReplayEvent::Kind::Background:
            world.GoToBackground();
            break;
        case ReplayEvent::Kind::Foreground:
            world.ComeToForeground();
            break;
    }
}
}  // namespace

void ReplayPlayer::FrameStarting(hw::World&) {
    if (Done()) return;
    const ReplayFrame& f = replay_.frames[next_];
    for (const ReplayEvent& e : f.events)
        if (!e.inFrame) Apply(world_, e);
    firstTick_ = world_.Clock().Frame();
}

void ReplayPlayer::Run(hw::World& world) {
    if (Done()) return;
    const auto tick = world.Clock().Frame() - firstTick_;
    for (const ReplayEvent& e : replay_.frames[next_].events)
        if (e.inFrame && e.tick == tick) Apply(world, e);
}

void ReplayPlayer::FrameDone(hw::World&) {
    if (Done() || !failure_.empty()) return;
    const bool ended = battleEnd_;
    battleEnd_ = false;
    Matches(ended, failure_);
}

bool ReplayPlayer::Matches(bool battleEnded, std::string& error) {
    const ReplayFrame& f = replay_.frames[next_];
    const std::size_t frame = ++next_;
    const uint32_t hash = world_.StateHash();
    const bool differs = static_cast<uint8_t>(hash) != f.check || (f.hasHash && hash != f.hash);
    if (differs) {
        error = "the replay first differed from the recording at frame " + std::to_string(frame) +
                " of " + std::to_string(replay_.frames.size()) + ": state hash " + Hex(hash) +
                (f.hasHash ? ", recorded " + Hex(f.hash) : ", recorded check byte differs");
        return false;
    }
    if (battleEnded != f.battleEnd) {
        error = "the replay first differed from the recording at frame " + std::to_string(frame) +
                ": a battle " + (f.battleEnd ? "ended in the recording, not here" : "ended here, not in the recording");
        return false;
    }
    return true;
}

}  // namespace game
