// Base of the game's behaviour classes. A behaviour lives on an entity and runs
// only when the engine calls its hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/base/Subscription.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"

namespace hw {

class Collider2D;
class Entity;
class Ops;
class StateHash;

// The argument a button or an animation event passes to an operation.
struct OpArg {
    enum class Kind { None, Int, Bool, Float, Entity } kind = Kind::None;
    int i = 0;
    bool b = false;
    float f = 0;
    Entity* entity = nullptr;
};

class Behaviour : public Component {
  public:
    Behaviour();
    ~Behaviour() override;

    // --- Hooks. Every list the engine walks while calling them is walked safely:
    // activating or deactivating entities inside any hook takes effect at once.

    // Once, when the entity is created (scene load or clone), after its fields are set.
    virtual void OnCreated() {}
    // Each time the entity becomes active in the scene, including during the clone
    // of an active template. Subscribe to events here, with Subscribe.
    virtual void OnActivated() {}
    // Once, in the frame after the behaviour first became active, before its first
    // OnFrame. Within a frame these run in creation order (the order of the scene file).
    virtual void OnFirstFrame() {}
    // Every frame while active, after the first-frame steps of that frame.
    virtual void OnFrame() {}
    // Each time the entity stops being active (its own flag, a parent's, or the scene
    // ending). Stops the behaviour's routines and drops its subscriptions before this
    // hook runs; its delayed calls stay due.
    virtual void OnDeactivated() {}
    // Once, when the entity is destroyed (scene unload). Cancels delayed calls.
    virtual void OnRemoved() {}
    // After a physics step, for a sensor contact or the start of a solid contact.
    // The other collider's entity may be deactivated from here, never destroyed.
    virtual void OnSensorContact(Collider2D&) {}
    virtual void OnBodyContact(Collider2D&) {}
    // When this entity's sprite, seen by the camera last frame, is no longer seen.
    // Only sent to behaviours that say they hear it, with HearsLeftView.
    virtual void OnLeftView() {}
    // True for a class that overrides OnLeftView. Read once, when the behaviour is
    // added to its entity: the camera checks only the sprites of entities that
    // have such a behaviour, since working out every sprite's bounds each frame
    // for nobody costs a fifth of a busy battle's frame.
    virtual bool HearsLeftView() const { return false; }
    // The game went to the background (the window lost focus or was minimised; a
    // hidden page or a phone app sent away alike). Active behaviours only, at once.
    virtual void OnBackground() {}
    // Back from that background where the player never left the game (a phone turned
    // upright and back). Active behaviours only, at once.
    virtual void OnForeground() {}
    // Adds what this behaviour keeps that the entity tree does not show (hit points,
    // coins, score) to the world's state hash. Active behaviours only.
    virtual void HashState(StateHash&) const {}

    // Operations callable by name: delayed calls, buttons and animation events.
    virtual void DescribeOps(Ops&) {}

    // --- Services reached through the world.
    float Now() const;
    float DeltaTime() const;
    RoutineHandle StartRoutine(Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines();
    // Calls the operation registered under `op` after `delay` seconds of game time.
    void Invoke(std::string_view op, float delay);
    // Subscribes `call` to `event` (anything whose Subscribe returns a Subscription)
    // until the behaviour is deactivated. Like a routine, refused while inactive.
    template <class Event, class Call>
    void Subscribe(Event& event, Call call) {
        if (active_) subscriptions_.push_back(event.Subscribe(call));
    }

    // Operation table (built on first use from DescribeOps).
    int FindOperation(std::string_view name);
    OpArg::Kind OperationArgKind(int index);
    void CallOperation(int index, const OpArg& arg = {});

    uint64_t CreationOrder() const { return creationOrder_; }
    bool IsActive() const { return active_; }
    bool HadFirstFrame() const { return firstFrameDone_; }

  private:
    friend class Entity;
    friend class World;
    friend class Scheduler;
    struct Op {
        const char* name;
        OpArg::Kind kind;
        std::function<void(Behaviour&, const OpArg&)> call;
    };
    void BuildOps();

    uint64_t creationOrder_ = 0;
    bool active_ = false;
    bool firstFrameDone_ = false;
    bool pendingFirstFrame_ = false;
    bool opsBuilt_ = false;
    int activeIndex_ = -1;
    int routineCount_ = 0;
    std::vector<Op> ops_;
    std::vector<Subscription> subscriptions_;  // cleared, not freed: a pooled clone reuses it
    friend class Ops;
};

// Registers a behaviour's callable operations by name:
//   void DescribeOps(Ops& o) override { o("StopAnim", &Player::StopAnim); }
class Ops {
  public:
    explicit Ops(Behaviour& b) : b_(b) {}
    template <class T>
    void operator()(const char* name, void (T::*m)()) {
        Add(name, OpArg::Kind::None,
            [m](Behaviour& b, const OpArg&) { (static_cast<T&>(b).*m)(); });
    }
    template <class T>
    void operator()(const char* name, void (T::*m)(int)) {
        Add(name, OpArg::Kind::Int,
            [m](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*m)(a.i); });
    }
    template <class T>
    void operator()(const char* name, void (T::*m)(bool)) {
        Add(name, OpArg::Kind::Bool,
            [m](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*m)(a.b); });
    }
    template <class T>
    void operator()(const char* name, void (T::*m)(float)) {
        Add(name, OpArg::Kind::Float,
            [m](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*m)(a.f); });
    }
    template <class T>
    void operator()(const char* name, void (T::*m)(Entity*)) {
        Add(name, OpArg::Kind::Entity,
            [m](Behaviour& b, const OpArg& a) { (static_cast<T&>(b).*m)(a.entity); });
    }

  private:
    void Add(const char* name, OpArg::Kind kind, std::function<void(Behaviour&, const OpArg&)> f);
    Behaviour& b_;
};

}  // namespace hw
