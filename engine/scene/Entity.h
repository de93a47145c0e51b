// A scene object: name, tag, layer, active flag, transform, components and
// behaviours, and children. Owned by its world; its address never changes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace hw {

class World;

class alignas(64) Entity {
  public:
    Entity(World& world, std::string name);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Own flag, and whether the entity and all its parents are active. Hooks run
    // at once, inside this call.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Entity* Parent() const { return parent_; }
    const std::vector<Entity*>& Children() const { return children_; }
    // Keeps the world position when keepWorld is true.
    void SetParent(Entity* parent, bool keepWorld = true);
    // Room for `count` children, so that parenting up to that many allocates nothing.
    void ReserveChildren(std::size_t count) { children_.reserve(count); }
    // "A/B" below this entity; "." is the entity itself, ".." its parent.
    Entity* FindPath(std::string_view path);

    World& GetWorld() const { return world_; }

    template <class T>
    T* GetComponent(int nth = 0) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                if (nth-- == 0) return t;
        return nullptr;
    }
    template <class T>
    T* GetBehaviour() const {
        for (Behaviour* b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b)) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    const std::vector<Behaviour*>& Behaviours() const { return behaviours_; }
    // Whether one of its behaviours hears OnLeftView (Behaviour::HearsLeftView).
    bool HearsLeftView() const { return hearsLeftView_; }

    // Adds a component built by code (scene files go through the loader).
    Component& AddComponent(std::unique_ptr<Component> c);
    template <class T, class... A>
    T& Add(A&&... args) {
        return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }

    bool IsPersistent() const { return persistent_; }
    bool IsRemoved() const { return removed_; }
    // Made ahead of need and not yet in the game (World::Sleep).
    bool IsAsleep() const { return asleep_; }

  private:
    friend class World;
    friend class SceneBuilder;
    void RefreshActive();
    void Detach();

    // What every frame reads of an entity comes first and starts a cache line:
    // the transform fills one line and the flags the frame asks about open the
    // next, so a crowd of moving things costs two lines each to walk, not three.
    Transform transform_;
    World& world_;
    Entity* parent_ = nullptr;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    // False until the entity has been attached to the live scene; lets the loader
    // build whole trees before any hook runs.
    bool live_ = false;
    bool persistent_ = false;
    bool removed_ = false;
    bool asleep_ = false;
    bool hearsLeftView_ = false;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<Entity*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Behaviour*> behaviours_;
};

}  // namespace hw
