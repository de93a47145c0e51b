#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "engine/base/Prefetch.h"
#include "engine/base/StateHash.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneBuilder.h"
#include "engine/data/Template.h"

namespace hw {

namespace {
// How many behaviours ahead of the OnFrame walk their entities are asked for.
constexpr std::size_t kFrameLookAhead = 8;
}  // namespace

World::World(AssetStore& assets) : assets_(assets) {
    active_.reserve(256);
    pendingFirst_.reserve(256);
    firstScratch_.reserve(256);
    removeQueue_.reserve(16);
}

World::~World() {
    for (auto& e : entities_) e->persistent_ = false;
    UnloadScene();
    // Every component has let go of its system by now; the systems go last to first.
    std::stable_sort(owned_.begin(), owned_.end(), [](const auto& a, const auto& b) {
        return a->Phase() < b->Phase();
    });
    while (!owned_.empty()) {
        std::unique_ptr<FrameSystem> last = std::move(owned_.back());
        owned_.pop_back();
        last.reset();
    }
    // Last made, first gone; nothing that subscribed to them is left.
    while (!made_.empty()) made_.pop_back();
}

void World::SetService(const std::type_info* t, void* p) {
    for (auto& s : services_)
        if (*s.first == *t) {
            s.second = p;
            return;
        }
    services_.push_back({t, p});
}

void* World::GetService(const std::type_info* t) const {
    for (const auto& s : services_)
        if (*s.first == *t) return s.second;
    return nullptr;
}

FrameSystem::FrameSystem(World& world, FramePhase phase, int order)
    : frameWorld_(world), phase_(phase), order_(order) {
    world.AddSystem(this);
}

FrameSystem::~FrameSystem() {
    frameWorld_.RemoveSystem(this);
}

void World::AddSystem(FrameSystem* s) {
    auto after = std::upper_bound(systems_.begin(), systems_.end(), s,
                                  [](const FrameSystem* a, const FrameSystem* b) {
                                      if (a->Phase() != b->Phase()) return a->Phase() < b->Phase();
                                      return a->Order() < b->Order();
                                  });
    systems_.insert(after, s);
}

void World::RemoveSystem(FrameSystem* s) {
    std::erase(systems_, s);
}

void World::DestroySystem(FrameSystem* s) {
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [s](const std::unique_ptr<FrameSystem>& o) { return o.get() == s; });
    if (it == owned_.end()) return;
    std::unique_ptr<FrameSystem> gone = std::move(*it);
    owned_.erase(it);
}

int World::LayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < layerNames_.size(); ++i)
        if (layerNames_[i] == name) return static_cast<int>(i);
    return -1;
}

Entity* World::NewEntity(std::string name) {
    entities_.push_back(std::make_unique<Entity>(*this, std::move(name)));
    if (awake_.capacity() < entities_.size()) awake_.reserve(2 * entities_.size());
    awake_.push_back(entities_.back().get());
    return entities_.back().get();
}

// A clone made ahead is readied for its first activation too: room for its
// subscriptions is made, which its first activation would otherwise allocate in
// the middle of the game.
constexpr std::size_t kSleeperSubscriptions = 2;

void World::SleepTree(Entity* e) {
    if (!e->asleep_) {
        e->asleep_ = true;
        for (Behaviour* b : e->behaviours_) b->subscriptions_.reserve(kSleeperSubscriptions);
        // Just made, it is at or near the end of the list.
        auto it = std::find(awake_.rbegin(), awake_.rend(), e);
        if (it != awake_.rend()) awake_.erase(std::next(it).base());
    }
    for (Entity* c : e->children_) SleepTree(c);
}

void World::Sleep(Entity* root) {
    if (!root || root->activeInHierarchy_) return;
    SleepTree(root);
}

// In the tree's pre-order, which is the order the builder makes a template's
// entities in; each entity's behaviours in the order they were added.
void World::Wake(Entity* e, bool tree) {
    if (!e) return;
    if (e->asleep_) {
        e->asleep_ = false;
        awake_.push_back(e);
        for (Behaviour* b : e->behaviours_) b->creationOrder_ = NextCreationOrder();
        for (auto& c : e->components_) c->OnWoken();
    }
    if (tree)
        for (Entity* c : e->children_) Wake(c, true);
}

Entity* World::CreateEntity(std::string name, Entity* parent) {
    Entity* e = NewEntity(std::move(name));
    if (parent) e->SetParent(parent, false);
    MakeLiveAll({e});
    return e;
}

void World::CollectTree(Entity* e, std::vector<Entity*>& out) {
    out.push_back(e);
    for (Entity* c : e->children_) CollectTree(c, out);
}

void World::MakeLiveAll(const std::vector<Entity*>& roots) {
    std::vector<Entity*> all;
    for (Entity* r : roots) CollectTree(r, all);
    for (Entity* e : all) e->live_ = true;
    std::vector<Behaviour*> created;
    for (Entity* e : all)
        for (Behaviour* b : e->behaviours_) created.push_back(b);
    std::sort(created.begin(), created.end(), [](const Behaviour* a, const Behaviour* b) {
        return a->creationOrder_ < b->creationOrder_;
    });
    // Operation tables are built with the behaviours, not at a first delayed call
    // in the middle of the game.
    for (Behaviour* b : created) b->BuildOps();
    for (Behaviour* b : created) b->OnCreated();
    for (Entity* r : roots) r->RefreshActive();
}

void World::DiscardUnlive(Entity* root) {
    std::vector<Entity*> tree;
    CollectTree(root, tree);
    root->Detach();
    for (Entity* e : tree) {
        e->removed_ = true;
        e->children_.clear();
        e->parent_ = nullptr;
        e->transform_.parent_ = nullptr;
    }
    std::erase_if(awake_, [](const Entity* e) { return e->removed_ && !e->live_; });
    std::erase_if(entities_,
                  [](const std::unique_ptr<Entity>& e) { return e->removed_ && !e->live_; });
}

Entity* World::Instantiate(const Template& t, Vec3 position, float rotationDeg, Entity* parent) {
    if (!t) {
        log_.Error("cannot clone an empty template");
        return nullptr;
    }
    return SceneBuilder::Instantiate(*this, *t.prefab, position, rotationDeg, parent);
}

void World::DontDestroyOnLoad(Entity* e) {
    if (!e) return;
    if (e->parent_) e->SetParent(nullptr, true);
    e->persistent_ = true;
}

void World::Destroy(Entity* e) {
    if (!e || e->removed_) return;
    removeQueue_.push_back(e);
}

Entity* World::Find(std::string_view path) {
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& e : entities_)
        if (e->live_ && !e->removed_ && !e->asleep_ && !e->parent_ && e->name_ == head)
            return e->FindPath(rest);
    return nullptr;
}

void World::BehaviourActivated(Behaviour* b) {
    b->active_ = true;
    b->activeIndex_ = static_cast<int>(active_.size());
    active_.push_back(b);
    if (!b->firstFrameDone_ && !b->pendingFirstFrame_) {
        b->pendingFirstFrame_ = true;
        pendingFirst_.push_back(b);
    }
}

void World::BehaviourDeactivated(Behaviour* b) {
    b->active_ = false;
    if (b->activeIndex_ >= 0 && static_cast<std::size_t>(b->activeIndex_) < active_.size() &&
        active_[static_cast<std::size_t>(b->activeIndex_)] == b) {
        active_[static_cast<std::size_t>(b->activeIndex_)] = nullptr;
        activeHoles_ = true;
    }
    b->activeIndex_ = -1;
    scheduler_.StopAll(b);
    b->subscriptions_.clear();
}

// Deactivates a whole tree, then runs the removal hooks; memory goes at FlushRemovals.
void World::RemoveEntityNow(Entity* e) {
    std::vector<Entity*> tree;
    CollectTree(e, tree);
    for (Entity* t : tree) t->removed_ = true;
    e->RefreshActive();
    for (Entity* t : tree) {
        for (Behaviour* b : t->behaviours_) {
            b->OnRemoved();
            scheduler_.StopAll(b);
            scheduler_.CancelInvokes(b);
        }
        for (auto& c : t->components_) c->LeaveSystems();
    }
    e->Detach();
    std::erase_if(pendingFirst_, [](const Behaviour* b) { return b->GetEntity().removed_; });
}

void World::FlushRemovals() {
    if (removeQueue_.empty()) return;
    for (std::size_t i = 0; i < removeQueue_.size(); ++i)
        if (!removeQueue_[i]->removed_) RemoveEntityNow(removeQueue_[i]);
    removeQueue_.clear();
    std::erase_if(active_, [](const Behaviour* b) { return b == nullptr; });
    for (std::size_t i = 0; i < active_.size(); ++i) active_[i]->activeIndex_ = static_cast<int>(i);
    activeHoles_ = false;
    EraseGone();
}

void World::EraseGone() {
    std::erase_if(awake_, [](const Entity* e) { return e->removed_; });
    std::erase_if(entities_, [](const std::unique_ptr<Entity>& e) { return e->removed_; });
}

void World::UnloadScene() {
    for (FrameSystem* s : systems_) s->OnSceneUnloading(*this);
    std::vector<Entity*> roots;
    for (auto& e : entities_)
        if (!e->parent_ && !e->persistent_ && !e->removed_) roots.push_back(e.get());
    // Every entity is deactivated before any is removed, so each behaviour's
    // unsubscriptions run while everything it knows still exists.
    std::vector<Entity*> all;
    for (Entity* r : roots) CollectTree(r, all);
    for (Entity* t : all) t->removed_ = true;
    for (Entity* r : roots) r->RefreshActive();
    for (Entity* t : all) {
        for (Behaviour* b : t->behaviours_) {
            b->OnRemoved();
            scheduler_.StopAll(b);
            scheduler_.CancelInvokes(b);
        }
        for (auto& c : t->components_) c->LeaveSystems();
    }
    std::erase_if(pendingFirst_, [](const Behaviour* b) { return b->GetEntity().removed_; });
    std::erase_if(removeQueue_, [](const Entity* e) { return e->removed_; });
    std::erase_if(active_,
                  [](const Behaviour* b) { return b == nullptr || b->GetEntity().removed_; });
    for (std::size_t i = 0; i < active_.size(); ++i) active_[i]->activeIndex_ = static_cast<int>(i);
    activeHoles_ = false;
    EraseGone();
    sceneName_.clear();
}

bool World::LoadSceneNow(std::string_view name, std::vector<std::string>* errors) {
    UnloadScene();
    std::vector<std::string> local;
    std::vector<std::string>& errs = errors ? *errors : local;
    bool ok = SceneBuilder::LoadScene(*this, name, errs, false);
    if (ok) sceneName_ = std::string(name);
    sceneFrames_ = 0;
    fixedAccumulator_ = 0;
    speed_ = 1;
    return ok;
}

void World::LoadScene(std::string_view name) {
    pendingScene_ = std::string(name);
    hasPendingScene_ = true;
}

int World::Play(int frames, float realSeconds, bool shown) {
    stepEnded_ = false;
    int played = 0;
    while (played < frames && !stepEnded_) {
        ++played;
        PlayFrame(realSeconds, shown && played == frames);
    }
    return played;
}

void World::PlayFrame(float realSeconds, bool drawn) {
    realFrame_ = std::isfinite(realSeconds) && realSeconds > 0 ? realSeconds : 0.0f;
    // At double speed the frame is two game ticks of its length, drawn once: the
    // same as two frames at normal speed, which is what keeps a run at x2 equal to
    // the same run at x1.
    const int ticks = clock_.TimeScale() > 0 ? speed_ : 1;
    // The table is in the enum's order (see Tick), so a phase is its own index.
    RunStep(kPhases[static_cast<std::size_t>(FramePhase::FrameStart)]);
    for (int i = 0; i < ticks; ++i)
        if (!Tick(drawn && i + 1 == ticks)) break;
    RunStep(kPhases[static_cast<std::size_t>(FramePhase::FrameEnd)]);
}

// Every phase, once and in the order FramePhase lists them: the frame's start, the phases
// of a tick, the frame's end.
constexpr World::PhaseStep World::kPhases[] = {
    {FramePhase::FrameStart, nullptr, PhaseSystems::Run, Per::Frame},
    {FramePhase::Ads, nullptr, PhaseSystems::Run, Per::Tick},
    {FramePhase::Players, nullptr, PhaseSystems::Run, Per::Tick},
    {FramePhase::Clock, &World::StartGameTime, PhaseSystems::Run, Per::Tick},
    {FramePhase::Input, nullptr, PhaseSystems::Run, Per::Tick},
    {FramePhase::Sound, nullptr, PhaseSystems::Run, Per::Tick},
    {FramePhase::Physics, &World::StepPhysics, PhaseSystems::StepByWorld, Per::Tick},
    {FramePhase::FirstFrame, &World::RunFirstFrames, PhaseSystems::Run, Per::Tick},
    {FramePhase::Frame, &World::RunFrames, PhaseSystems::Run, Per::Tick},
    {FramePhase::Routines, &World::RunRoutines, PhaseSystems::Run, Per::Tick},
    {FramePhase::Visibility, nullptr, PhaseSystems::Run, Per::Tick},
    {FramePhase::Render, nullptr, PhaseSystems::RunWhenDrawn, Per::Tick},
    {FramePhase::Removals, &World::FlushRemovals, PhaseSystems::Run, Per::Tick},
    {FramePhase::SceneSwitch, &World::SwitchScene, PhaseSystems::Run, Per::Tick},
    {FramePhase::FrameEnd, nullptr, PhaseSystems::Run, Per::Frame},
};

// Every phase once, in the enum's order; the first and the last once a frame, every other
// once a tick (Frame runs the first and the last around the ticks).
constexpr bool World::PhasesListEveryPhaseInOrder() {
    constexpr std::size_t count = static_cast<std::size_t>(FramePhase::Count);
    if (std::size(kPhases) != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (kPhases[i].phase != static_cast<FramePhase>(i)) return false;
        const bool edge = i == 0 || i + 1 == count;
        if ((kPhases[i].per == Per::Frame) != edge) return false;
    }
    return true;
}

void World::RunStep(const PhaseStep& step) {
    if (step.work) (this->*step.work)();
    if (step.systems == PhaseSystems::Run ||
        (step.systems == PhaseSystems::RunWhenDrawn && !headless_ && drawTick_))
        RunSystems(step.phase);
}

bool World::Tick(bool draw) {
    static_assert(PhasesListEveryPhaseInOrder(),
                  "the frame names every phase of FramePhase once, in its order, and runs the "
                  "first and the last once a frame");
    holdGameTime_ = false;
    drawTick_ = draw;
    switched_ = false;
    for (const PhaseStep& step : kPhases)
        if (step.per == Per::Tick) RunStep(step);
    return !switched_;
}

void World::SwitchScene() {
    if (!hasPendingScene_) return;
    hasPendingScene_ = false;
    std::string name = std::move(pendingScene_);
    loadErrors_.clear();
    LoadSceneNow(name, &loadErrors_);
    switched_ = true;
}

}  // namespace hw

namespace hw {

// A system made or destroyed by a hook of this phase never breaks the walk: the
// phase runs the systems it had when it began.
void World::RunSystems(FramePhase phase) {
    systemScratch_.clear();
    for (FrameSystem* s : systems_)
        if (s->Phase() == phase) systemScratch_.push_back(s);
    for (FrameSystem* s : systemScratch_) s->Run(*this);
}

void World::StartGameTime() {
    // While a full-screen advertisement covers the game its clock stands still.
    clock_.BeginFrame(holdGameTime_ ? 0.0f : realFrame_);
    ++sceneFrames_;
}

void World::RunRoutines() {
    scheduler_.RunDue();
}

void World::StepPhysics() {
    fixedAccumulator_ += clock_.DeltaTime();
    systemScratch_.clear();
    for (FrameSystem* s : systems_)
        if (s->Phase() == FramePhase::Physics) systemScratch_.push_back(s);
    int steps = 0;
    while (fixedAccumulator_ >= kFixedStep - 1e-6f) {
        fixedAccumulator_ -= kFixedStep;
        // A long stall does not turn into a burst of catch-up steps.
        if (++steps > 5) {
            fixedAccumulator_ = 0;
            break;
        }
        for (FrameSystem* s : systemScratch_) s->FixedStep(*this, kFixedStep);
    }
}

// First-frame steps of behaviours activated before this point, in creation
// order; those activated from inside one of them wait for the next frame.
void World::RunFirstFrames() {
    firstScratch_.assign(pendingFirst_.begin(), pendingFirst_.end());
    pendingFirst_.clear();
    std::sort(firstScratch_.begin(), firstScratch_.end(),
              [](const Behaviour* a, const Behaviour* b) {
                  return a->creationOrder_ < b->creationOrder_;
              });
    for (Behaviour* b : firstScratch_) {
        b->pendingFirstFrame_ = false;
        if (b->firstFrameDone_ || b->GetEntity().removed_) continue;
        if (!b->active_) continue;  // it comes back when it is next activated
        b->firstFrameDone_ = true;
        b->OnFirstFrame();
    }
}

// Behaviours activated during the walk wait for the next frame; deactivated ones
// leave a hole, closed after the walk.
void World::RunFrames() {
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Most hooks read their entity's transform: the behaviours a few places
        // ahead are asked for, and the entities of those nearer, whose behaviour
        // has arrived by then.
        if (i + 2 * kFrameLookAhead < n)
            if (const Behaviour* a = active_[i + 2 * kFrameLookAhead]) PrefetchLines(a, 3);
        if (i + kFrameLookAhead < n)
            if (const Behaviour* a = active_[i + kFrameLookAhead]) PrefetchLines(&a->GetEntity(), 2);
        Behaviour* b = active_[i];
        if (b && b->active_ && b->firstFrameDone_) b->OnFrame();
    }
    if (activeHoles_) {
        std::erase_if(active_, [](const Behaviour* b) { return b == nullptr; });
        for (std::size_t i = 0; i < active_.size(); ++i)
            active_[i]->activeIndex_ = static_cast<int>(i);
        activeHoles_ = false;
    }
}

void World::GoToBackground() {
    TellActive(&Behaviour::OnBackground);
}

void World::ComeToForeground() {
    TellActive(&Behaviour::OnForeground);
}

void World::TellActive(void (Behaviour::*hook)()) {
    // The same walk as OnFrame's: what a hook switches on hears nothing now.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = active_[i];
        if (b && b->active_) (b->*hook)();
    }
}

uint32_t World::StateHash() const {
    hw::StateHash h;
    for (const Entity* e : awake_) {
        if (e->removed_ || !e->live_) continue;
        h.Add(std::string_view(e->name_));
        h.Add(e->activeSelf_);
        if (!e->activeInHierarchy_) continue;
        const Vec3 p = e->transform_.Position();
        h.Add(p.x);
        h.Add(p.y);
        h.Add(p.z);
        h.Add(e->transform_.Rotation());
        for (const Behaviour* b : e->behaviours_)
            if (b->active_) b->HashState(h);
    }
    h.Add(rng_.State());
    h.Add(visualRng_.State());
    return h.Folded();
}

}  // namespace hw
