#include "engine/scene/EntityPool.h"

#include "engine/scene/World.h"

namespace hw {

void EntityPool::Start(World& world, std::string rootName, Template source) {
    world_ = &world;
    source_ = source;
    clones_.clear();
    spares_.clear();
    holder_ = nullptr;
    root_ = world.CreateEntity(std::move(rootName));
}

void EntityPool::Open(World& world, std::string rootName, Template source) {
    Start(world, std::move(rootName), source);
}

void EntityPool::Prepare(World& world, std::string rootName, Template source) {
    Start(world, std::move(rootName), source);
    // Switched off for the moment of sleeping only: its flag is hashed once it is awake.
    root_->SetActive(false);
    world.Sleep(root_);
    root_->SetActive(true);
}

void EntityPool::Open() {
    if (root_) world_->Wake(root_, false);
}

bool EntityPool::Prepared() const {
    return root_ && root_->IsAsleep();
}

bool EntityPool::Reserve(std::size_t count) {
    if (!world_ || !source_ || !root_) return false;
    const std::size_t had = clones_.size() + spares_.size();
    if (had >= count) return true;
    // Built under a holder that is switched off, a spare runs no activation:
    // nothing of the game happens until it is handed out.
    if (!holder_) {
        holder_ = world_->CreateEntity("spares");
        holder_->SetActive(false);
        world_->Sleep(holder_);
    }
    // Handing the spares out then grows no list.
    clones_.reserve(count);
    root_->ReserveChildren(count);
    std::vector<Entity*> made;
    made.reserve(count - had);
    while (had + made.size() < count) {
        Entity* clone = world_->Instantiate(source_, {0, 0, 0}, 0, holder_);
        if (!clone) break;
        sourceActive_ = clone->ActiveSelf();
        clone->SetActive(false);
        world_->Sleep(clone);
        made.push_back(clone);
    }
    // The spares made first go out first, and the next one is taken from the back.
    spares_.insert(spares_.begin(), made.rbegin(), made.rend());
    return had + made.size() >= count;
}

Entity* EntityPool::FindFree() const {
    for (Entity* e : clones_)
        if (!e->ActiveSelf()) return e;
    return nullptr;
}

Entity* EntityPool::Clone(Vec3 at, float rotationDeg) {
    // Without a template there is nothing to clone, and nothing to report again each time.
    if (!world_ || !source_ || Prepared()) return nullptr;
    if (!spares_.empty()) {
        Entity* clone = spares_.back();
        spares_.pop_back();
        clones_.push_back(clone);
        clone->SetParent(root_, false);
        world_->Wake(clone, true);
        clone->GetTransform().SetPosition(at);
        clone->GetTransform().SetRotation(rotationDeg);
        clone->SetActive(sourceActive_);
        return clone;
    }
    Entity* clone = world_->Instantiate(source_, at, rotationDeg, root_);
    if (clone) clones_.push_back(clone);
    return clone;
}

Entity* EntityPool::Take(Vec3 at) {
    return TakePosed(at, nullptr);
}

Entity* EntityPool::Take(Vec3 at, float rotationDeg) {
    return TakePosed(at, &rotationDeg);
}

Entity* EntityPool::TakePosed(Vec3 at, const float* rotationDeg) {
    if (Entity* e = FindFree()) {
        e->GetTransform().SetPosition(at);
        if (rotationDeg) e->GetTransform().SetRotation(*rotationDeg);
        e->SetActive(true);
        return e;
    }
    return Clone(at, rotationDeg ? *rotationDeg : 0);
}

}  // namespace hw
