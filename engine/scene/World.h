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

    // Engine subsystems register themselves by type: world.Set<PhysicsWorld>(&physics).
    template <class T>
    void Set(T* service) {
        SetService(&typeid(T), service);
    }
    template <class T>
    T* Get() const {
        return static_cast<T*>(GetService(&typeid(T)));
    }
    void AddSystem(FrameSystem* s) { systems_.push_back(s); }
    void RemoveSystem(FrameSystem* s);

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

    template <class T>
    std::vector<T*> FindBehaviours() const {
        std::vector<T*> out;
        for (const auto& e : entities_)
            if (!e->removed_ && e->live_)
                for (Behaviour* b : e->behaviours_)
                    if (auto* t = dynamic_cast<T*>(b)) out.push_back(t);
        return out;
    }

    // --- The frame, in the engine's fixed order.
    void Frame(float realSeconds);
    void SetHeadless(bool h) { headless_ = h; }
    bool Headless() const { return headless_; }
    static constexpr float kFixedStep = 1.0f / 50.0f;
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
    void SetService(const std::type_info* t, void* p);
    void* GetService(const std::type_info* t) const;
    void RemoveEntityNow(Entity* e);
    void FlushRemovals();
    void CollectTree(Entity* e, std::vector<Entity*>& out);

    AssetStore& assets_;
    PreferenceStore* prefs_ = nullptr;
    GameClock clock_;
    Scheduler scheduler_{clock_};
    Random rng_{1};
    Random visualRng_{7};
    Log log_;
    std::vector<std::pair<const std::type_info*, void*>> services_;
    std::vector<FrameSystem*> systems_;

    std::deque<std::unique_ptr<Entity>> entities_;
    std::vector<Entity*> removeQueue_;
    std::vector<Behaviour*> active_;        // OnFrame list, holes compacted after the walk
    std::vector<Behaviour*> pendingFirst_;  // waiting for their first-frame step
    std::vector<Behaviour*> firstScratch_;
    bool walkingActive_ = false;
    bool activeHoles_ = false;
    uint64_t creationCounter_ = 0;
    std::string sceneName_;
    std::string pendingScene_;
    bool hasPendingScene_ = false;
    std::vector<std::string> loadErrors_;
    std::vector<std::string> layerNames_{"Default"};
    float fixedAccumulator_ = 0;
    bool headless_ = true;
    int64_t sceneFrames_ = 0;
};

}  // namespace hw
