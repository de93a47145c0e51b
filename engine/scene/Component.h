// Base of everything attached to an entity: engine components (sprites,
// colliders, audio sources, UI elements) and the game's behaviours.
#pragma once

namespace hw {

class Entity;
class World;
class Fields;

// What the engine itself needs to tell apart when it walks an entity's components:
// set once by the class, so the walks need no casts that try one type after another.
enum class ComponentKind : unsigned char { Plain, Behaviour, Collider, Rigidbody };

class Component {
  public:
    explicit Component(ComponentKind kind = ComponentKind::Plain) : kind_(kind) {}
    virtual ~Component() = default;
    ComponentKind Kind() const { return kind_; }
    Entity& GetEntity() const { return *entity_; }
    World& GetWorld() const;

    // Declares the data fields read from scene and template files, once, with
    // their defaults in the constructor. Called with a loading binder.
    virtual void Describe(Fields&) {}

    // Engine-side hooks, called by the entity:
    // after every reference of the file has been resolved (not during --check);
    virtual void OnLoaded() {}
    // when the entity becomes active in the scene, and when it stops being;
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // once, just before the component is destroyed: gives back what the engine's
    // systems (renderer, physics, audio, UI) hold for it. A behaviour's own hook
    // for the same moment is Behaviour::OnRemoved.
    virtual void LeaveSystems() {}
    // when a clone made ahead of need is first handed out (World::Wake): from then
    // on it counts as made at that moment.
    virtual void OnWoken() {}
    // when a behaviour that hears OnLeftView is added by code to the entity while
    // it is in the scene, the first such behaviour the entity has.
    virtual void OnLeftViewHeard() {}

    bool IsEnabledInScene() const { return enabled_; }

  private:
    friend class Entity;
    Entity* entity_ = nullptr;
    ComponentKind kind_;
    bool enabled_ = false;
};

}  // namespace hw
