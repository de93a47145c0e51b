#include "engine/time/Scheduler.h"

#include <array>
#include <cstdlib>
#include <new>

#include "engine/scene/Behaviour.h"

namespace hw {

namespace detail {
namespace {
// Size classes of 64 bytes up to 4 KiB; larger frames go to the heap directly.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 64;
struct FreeNode {
    FreeNode* next;
};
thread_local std::array<FreeNode*, kClasses> freeLists{};
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    std::size_t c = (size + kClass - 1) / kClass;
    if (c < kClasses && freeLists[c]) {
        FreeNode* n = freeLists[c];
        freeLists[c] = n->next;
        return n;
    }
    return ::operator new(c < kClasses ? c * kClass : size);
}

void FreeRoutineFrame(void* p, std::size_t size) {
    std::size_t c = (size + kClass - 1) / kClass;
    if (c < kClasses) {
        auto* n = static_cast<FreeNode*>(p);
        n->next = freeLists[c];
        freeLists[c] = n;
        return;
    }
    ::operator delete(p);
}
}  // namespace detail

void Wait::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.due = p.scheduler->Clock().NowPrecise() + seconds;
    p.waitFrame = p.scheduler->Clock().Frame();
}

Scheduler::~Scheduler() {
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
}

RoutineHandle Scheduler::Start(Behaviour* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    h.promise().scheduler = this;
    uint32_t id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    routines_.push_back({h, owner, id, false, false});
    if (owner) ++owner->routineCount_;
    // Entries keep their index while walkDepth_ > 0, whatever the step starts or stops.
    ++walkDepth_;
    std::size_t index = routines_.size() - 1;
    ResumeAt(index);
    bool alive = static_cast<bool>(routines_[index].handle);
    --walkDepth_;
    Compact();
    return alive ? RoutineHandle{id} : RoutineHandle{};
}

void Scheduler::ResumeAt(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    routines_[index].running = true;
    h.resume();
    RoutineEntry& e = routines_[index];
    e.running = false;
    if (e.handle && (e.handle.done() || e.stopRequested)) Destroy(e);
}

void Scheduler::Destroy(RoutineEntry& e) {
    if (!e.handle) return;
    e.handle.destroy();
    e.handle = nullptr;
    if (e.owner) --e.owner->routineCount_;
}

void Scheduler::Release(RoutineEntry& e) {
    if (!e.handle) return;
    // A routine stopped from inside its own step (or a step it started) finishes
    // that step first; destroying a running coroutine frame would pull the stack
    // out from under it.
    if (e.running)
        e.stopRequested = true;
    else
        Destroy(e);
}

void Scheduler::Stop(RoutineHandle h) {
    if (!h) return;
    for (auto& e : routines_)
        if (e.id == h.id) Release(e);
    Compact();
}

void Scheduler::StopAll(const Behaviour* owner) {
    if (!owner || owner->routineCount_ == 0) return;
    for (auto& e : routines_)
        if (e.owner == owner) Release(e);
    Compact();
}

bool Scheduler::IsRunning(RoutineHandle h) const {
    if (!h) return false;
    for (const auto& e : routines_)
        if (e.id == h.id && e.handle && !e.stopRequested) return true;
    return false;
}

std::size_t Scheduler::RoutineCount() const {
    std::size_t n = 0;
    for (const auto& e : routines_)
        if (e.handle) ++n;
    return n;
}

void Scheduler::Invoke(Behaviour* owner, int opIndex, float delay) {
    calls_.push_back({owner, opIndex, clock_.NowPrecise() + delay, clock_.Frame(), true});
}

void Scheduler::CancelInvokes(const Behaviour* owner) {
    for (auto& c : calls_)
        if (c.owner == owner) c.alive = false;
}

void Scheduler::Compact() {
    if (walkDepth_ > 0) return;
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

void Scheduler::RunDue() {
    const double now = clock_.NowPrecise() + kEpsilon;
    const int64_t frame = clock_.Frame();
    ++walkDepth_;
    // Routines started during this walk are appended and not resumed now: their
    // wait began in this frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RoutineEntry& e = routines_[i];
        if (!e.handle || e.stopRequested) continue;
        const auto& p = e.handle.promise();
        if (p.waitFrame >= frame || p.due > now) continue;
        ResumeAt(i);
    }
    --walkDepth_;
    Compact();

    const std::size_t callCount = calls_.size();
    for (std::size_t i = 0; i < callCount; ++i) {
        CallEntry c = calls_[i];
        if (!c.alive || c.frame >= frame || c.due > now) continue;
        calls_[i].alive = false;
        c.owner->CallOperation(c.op);
    }
    std::erase_if(calls_, [](const CallEntry& c) { return !c.alive; });
}

}  // namespace hw
