// The running game world: the loaded scene's entities, the clock, routines,
// random numbers, the log, assets and the engine subsystems. Tests may run two
// worlds side by side; nothing here is global.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/Entity.h"
#include "engine/scene/FrameSystem.h"
#include "engine/time/GameClock.h"
#include "engine/time/Scheduler.h"

namespace hw {

class AssetStore;
class PreferenceStore;
struct Template;

class World {
  public:
    explicit World(AssetStore& assets);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Services.
    GameClock& Clock() { return clock_; }
    const GameClock& Clock() const { return clock_; }
    Scheduler& Routines() { return scheduler_; }
    Random& Rng() { return rng_; }              // the game's random source
    Random& VisualRng() { return visualRng_; }  // effects that must not change the game
    Log& GetLog() { return log_; }
    AssetStore& Assets() { return assets_; }
    PreferenceStore& Prefs() { return *prefs_; }
    void SetPrefs(PreferenceStore* p) { prefs_ = p; }

    // Engine subsystems are found by type: world.Get<PhysicsWorld>(). A subsystem is the
    // world's T while it keeps a ServiceSlot<T> (below); Set is for what is not a subsystem.
    template <class T>
    void Set(T* service) {
        SetService(&typeid(T), service);
    }
    template <class T>
    T* Get() const {
        return static_cast<T*>(GetService(&typeid(T)));
    }
    // A service the world makes the first time it is asked for and keeps for its
    // whole life, destroyed after its scene and systems: the game's event hub and
    // counters that outlive scene loads. Two worlds never share one.
    template <class T>
    T& Make() {
        if (T* t = Get<T>()) return *t;
        MadeService made{new T(), [](void* p) { delete static_cast<T*>(p); }};
        T* t = static_cast<T*>(made.get());
        made_.push_back(std::move(made));
        Set<T>(t);
        return *t;
    }
    // Frame systems take part in the frame in their phase from when they are made until
    // they are destroyed (FrameSystem.h); within one phase, by their order.
    // The world keeps the system until it is destroyed itself: after its scene is
    // unloaded, in reverse phase order (drawing first, the ad network last).
    template <class T>
    T& Own(std::unique_ptr<T> system) {
        T& s = *system;
        owned_.push_back(std::move(system));
        return s;
    }
    // Destroys an owned system now (a test that starts its ad network over).
    void DestroySystem(FrameSystem* s);

    // --- Scenes. Loading by name reads assets/scenes/<name>.json.
    // Loads at once; on bad data nothing of the new scene stays, and errors lists why.
    bool LoadSceneNow(std::string_view name, std::vector<std::string>* errors);
    // Loads at the end of the current frame (what the game calls).
    void LoadScene(std::string_view name);
    const std::string& SceneName() const { return sceneName_; }
    // Deactivates and removes every entity that does not survive scene loads.
    void UnloadScene();
    // Last load errors of a deferred LoadScene (the program stops on them).
    const std::vector<std::string>& LoadErrors() const { return loadErrors_; }

    // --- Entities.
    Entity* CreateEntity(std::string name, Entity* parent = nullptr);
    // Clones a template tree at a world position and rotation under parent.
    Entity* Instantiate(const Template& t, Vec3 position, float rotationDeg, Entity* parent);
    void DontDestroyOnLoad(Entity* e);
    // Deactivates and removes the entity at the end of the frame.
    void Destroy(Entity* e);
    // A top-level entity by name, then a path below it: "HUD/Boards/Result".
    Entity* Find(std::string_view path);
    const std::deque<std::unique_ptr<Entity>>& Entities() const { return entities_; }

    // Entities made ahead of need, asleep: a pool's spare clones, built at the
    // start of a battle so that none is built in the middle of it. An entity asleep
    // is switched off and takes no part in the game: the state hash, Find and
    // FindBehaviours pass over it. Woken, it takes its place in the hash order and
    // its behaviours in the first-frame order as if it had been made at that
    // moment, so a game with spare clones plays and hashes as one that makes them
    // when needed. Sleep puts a whole tree to sleep, which must be switched off;
    // Wake wakes the entity, and its subtree too when `tree` is true. Neither
    // allocates.
    void Sleep(Entity* root);
    void Wake(Entity* e, bool tree);

    template <class T>
    std::vector<T*> FindBehaviours() const {
        std::vector<T*> out;
        for (const Entity* e : awake_)
            if (!e->removed_ && e->live_)
                for (Behaviour* b : e->behaviours_)
                    if (auto* t = dynamic_cast<T*>(b)) out.push_back(t);
        return out;
    }

    // --- The frame. Every host (the program, the test harness, a browser page)
    // turns its platform's events into engine events and then plays one step of its loop
    // with the real time since the last one, and returns, with no wait inside. A run on
    // the real clock measures the frame time with FrameTimer, which caps a stall.
    //
    // A step is `frames` frames of realSeconds each: more than one on a host that plays
    // faster than it shows (the page's autoplay player). Each frame runs the frame's start,
    // the phases of a tick once per game tick (see SetSpeed), then the frame's end
    // (FramePhase). Only one tick of the step is drawn: its last, and only when the step is
    // `shown` and the world draws at all (SetHeadless). A frame system that calls EndStep
    // makes its frame the step's last; that frame is drawn only if it was to be the last
    // anyway. Returns how many frames were played.
    int Play(int frames, float realSeconds, bool shown);
    // One frame, drawn unless the world is headless.
    void Frame(float realSeconds) { Play(1, realSeconds, true); }
    // From a frame system: no frame of this step follows the current one.
    void EndStep() { stepEnded_ = true; }
    // The real length of the current frame, for the systems that run on real time
    // (the ad network) rather than game time.
    float RealFrameSeconds() const { return realFrame_; }
    // From the ads phase: the game clock stands still for this frame.
    void HoldGameTime() { holdGameTime_ = true; }
    // The platform sent the game to the background: OnBackground of every active
    // behaviour, at once (the HUD pauses a running battle).
    void GoToBackground();
    // The platform brings the game back from a background the player never left (a phone
    // held upright and turned back on its side): OnForeground of every active behaviour, at
    // once (the HUD lets go of the pause the background made).
    void ComeToForeground();
    // A hash of the game state, the same on every build and every run of one seed:
    // every live entity awake (in the order made or woken), its name and own active
    // flag and, when it is active, its world
    // position and rotation and what its active behaviours add (HashState: hit points,
    // coins, score), then the state of both random generators. Replays and speed
    // checks compare runs by it; the autoplay summary line ends with it in hex.
    uint32_t StateHash() const;
    // Game speed: how many game ticks of the frame's length one frame runs (1 or more).
    // At 2 everything on game time runs twice as fast, the physics by twice as many
    // fixed steps of the same length, and only the last tick is drawn (Play); a paused game
    // (time scale 0) runs one. Loading a scene goes back to 1.
    void SetSpeed(int ticks) { speed_ = ticks < 1 ? 1 : ticks; }
    int Speed() const { return speed_; }
    void SetHeadless(bool h) { headless_ = h; }
    bool Headless() const { return headless_; }
    static constexpr float kFixedStep = 1.0f / 50.0f;
    // The frame time of every run that must play the same each time it is run: headless
    // runs, the autoplay player in a page, replays' checks, tests and benchmarks. A run a
    // person watches steps by the real time instead.
    static constexpr float kFixedFrame = 1.0f / 60.0f;
    // Counts frames the scene has run since it was loaded (tests step by it).
    int64_t SceneFrames() const { return sceneFrames_; }

    // --- Used by the engine itself.
    Entity* NewEntity(std::string name);  // not yet live: the loader attaches it
    // Runs OnCreated for every behaviour of the built trees, in creation order, then activation.
    void MakeLiveAll(const std::vector<Entity*>& roots);
    void DiscardUnlive(Entity* root);  // drops a tree built for checking only
    void BehaviourActivated(Behaviour* b);
    void BehaviourDeactivated(Behaviour* b);
    uint64_t NextCreationOrder() { return ++creationCounter_; }
    const std::vector<std::string>& LayerNames() const { return layerNames_; }
    int LayerIndex(std::string_view name) const;  // -1 when unknown
    void SetLayerNames(std::vector<std::string> names) { layerNames_ = std::move(names); }

  private:
    friend class FrameSystem;
    void AddSystem(FrameSystem* s);
    void RemoveSystem(FrameSystem* s);
    // What the world does itself in one phase, how often the phase runs in a frame and when
    // its systems run.
    enum class PhaseSystems : uint8_t { Run, StepByWorld, RunWhenDrawn };
    enum class Per : uint8_t { Frame, Tick };
    struct PhaseStep {
        FramePhase phase;
        void (World::*work)();
        PhaseSystems systems;
        Per per;
    };
    static const PhaseStep kPhases[];
    static constexpr bool PhasesListEveryPhaseInOrder();
    void RunStep(const PhaseStep& step);
    void SetService(const std::type_info* t, void* p);
    void* GetService(const std::type_info* t) const;
    void RemoveEntityNow(Entity* e);
    void FlushRemovals();
    void CollectTree(Entity* e, std::vector<Entity*>& out);
    void SleepTree(Entity* e);
    void EraseGone();
    void RunSystems(FramePhase phase);
    void StartGameTime();
    void StepPhysics();
    void RunRoutines();
    void SwitchScene();
    void RunFirstFrames();
    // Calls the hook of every behaviour active now.
    void TellActive(void (Behaviour::*hook)());
    void RunFrames();
    // One frame of the step, its last tick drawn when `drawn`.
    void PlayFrame(float realSeconds, bool drawn);
    // One game tick of the frame's length; false when it loaded another scene.
    bool Tick(bool draw);
    bool switched_ = false;

    AssetStore& assets_;
    PreferenceStore* prefs_ = nullptr;
    GameClock clock_;
    Scheduler scheduler_{clock_};
    Random rng_{1};
    Random visualRng_{7};
    Log log_;
    std::vector<std::pair<const std::type_info*, void*>> services_;
    using MadeService = std::unique_ptr<void, void (*)(void*)>;
    std::vector<MadeService> made_;
    std::vector<FrameSystem*> systems_;  // by phase, then order
    std::vector<FrameSystem*> systemScratch_;
    std::vector<std::unique_ptr<FrameSystem>> owned_;
    float realFrame_ = 0;
    bool holdGameTime_ = false;
    bool drawTick_ = true;
    bool stepEnded_ = false;

    std::deque<std::unique_ptr<Entity>> entities_;
    // The entities awake, in the order they were made or woken: what the state hash
    // and FindBehaviours walk. Its capacity never falls below the number of
    // entities, so waking one never allocates.
    std::vector<Entity*> awake_;
    std::vector<Entity*> removeQueue_;
    std::vector<Behaviour*> active_;        // OnFrame list, holes compacted after the walk
    std::vector<Behaviour*> pendingFirst_;  // waiting for their first-frame step
    std::vector<Behaviour*> firstScratch_;
    bool activeHoles_ = false;
    uint64_t creationCounter_ = 0;
    std::string sceneName_;
    std::string pendingScene_;
    bool hasPendingScene_ = false;
    std::vector<std::string> loadErrors_;
    std::vector<std::string> layerNames_{"Default"};
    float fixedAccumulator_ = 0;
    int speed_ = 1;
    bool headless_ = true;
    int64_t sceneFrames_ = 0;
};

// Makes a subsystem the world's T (World::Get<T>) for as long as it lives: a subsystem keeps
// one as a member, so that it is found from when it is made until it is destroyed, and a
// member declared after what it needs is found only while that lives.
template <class T>
class ServiceSlot {
  public:
    ServiceSlot(World& world, T* self) : world_(world), self_(self) { world_.Set<T>(self); }
    ~ServiceSlot() {
        if (world_.Get<T>() == self_) world_.Set<T>(nullptr);
    }
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

  private:
    World& world_;
    T* self_;
};

}  // namespace hw
