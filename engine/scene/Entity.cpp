#include "engine/scene/Entity.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace hw {

World& Component::GetWorld() const {
    return entity_->GetWorld();
}

static_assert(sizeof(Transform) <= 64, "an entity's transform fits the cache line it starts");

Entity::Entity(World& world, std::string name) : world_(world), name_(std::move(name)) {
    transform_.entity_ = this;
}

Entity::~Entity() = default;

void Entity::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (live_) RefreshActive();
}

// Brings this subtree's in-scene state in line with the flags. A hook may change
// flags again while this runs: each step re-reads the state instead of trusting
// what it saw before, so the last change always wins and nothing runs twice.
void Entity::RefreshActive() {
    bool want = live_ && !removed_ && activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (want == activeInHierarchy_) return;
    activeInHierarchy_ = want;
    if (want) {
        for (std::size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            Component& c = *components_[i];
            if (c.enabled_) continue;
            c.enabled_ = true;
            c.OnEnable();
            if (c.Kind() != ComponentKind::Behaviour) continue;
            if (auto* b = static_cast<Behaviour*>(&c); !b->active_) {
                world_.BehaviourActivated(b);
                b->OnActivated();
            }
        }
    } else {
        for (std::size_t i = 0; i < components_.size() && !activeInHierarchy_; ++i) {
            Component& c = *components_[i];
            if (!c.enabled_) continue;
            c.enabled_ = false;
            c.OnDisable();
            if (c.Kind() != ComponentKind::Behaviour) continue;
            if (auto* b = static_cast<Behaviour*>(&c); b->active_) {
                world_.BehaviourDeactivated(b);
                b->OnDeactivated();
            }
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive();
}

void Entity::SetParent(Entity* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    Vec3 worldPos = transform_.Position();
    float worldRot = transform_.Rotation();
    Detach();
    parent_ = parent;
    transform_.parent_ = parent ? &parent->transform_ : nullptr;
    if (parent) parent->children_.push_back(this);
    if (keepWorld) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
    }
    transform_.Touch();
    if (live_) RefreshActive();
}

void Entity::Detach() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    transform_.parent_ = nullptr;
}

Entity* Entity::FindPath(std::string_view path) {
    Entity* at = this;
    while (!path.empty() && at) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at->parent_;
            continue;
        }
        Entity* next = nullptr;
        for (Entity* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        at = next;
    }
    return at;
}

Component& Entity::AddComponent(std::unique_ptr<Component> c) {
    c->entity_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    auto* b = ref.Kind() == ComponentKind::Behaviour ? static_cast<Behaviour*>(&ref) : nullptr;
    if (b) {
        b->creationOrder_ = world_.NextCreationOrder();
        behaviours_.push_back(b);
        if (b->HearsLeftView() && !hearsLeftView_) {
            hearsLeftView_ = true;
            // Sprites already in the scene start being checked for it now.
            if (live_)
                for (auto& other : components_)
                    if (other.get() != b) other->OnLeftViewHeard();
        }
    }
    // Added by code to an entity already in the scene: it joins at once, as if it
    // had been loaded with it.
    if (live_) {
        if (b) {
            b->BuildOps();
            b->OnCreated();
        }
        if (activeInHierarchy_ && !ref.enabled_) {
            ref.enabled_ = true;
            ref.OnEnable();
            if (b && !b->active_) {
                world_.BehaviourActivated(b);
                b->OnActivated();
            }
        }
    }
    return ref;
}

}  // namespace hw
