// Clones of one template kept for reuse: a request takes the first clone that is
// switched off, and clones the template only when every clone is in use. Clones
// are never given back, so a warm pool allocates nothing, and the scan stops at
// the first free clone.
//
// A pool can also be filled ahead: Reserve makes spare clones asleep
// (World::Sleep) under a holder of their own, and the pool wakes the next spare
// and moves it under its root instead of cloning. A pool filled ahead plays and
// hashes exactly as one that clones when needed, its root's children are the
// clones handed out in both, and its owner can make it (Prepare) before its own
// first frame opens it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/data/Template.h"

namespace hw {

class Entity;
class World;

class EntityPool {
  public:
    // Starts over with no clones (those of before stay in the scene) and a new
    // root for the next ones at the top of the scene: clones in use never follow
    // whoever owns the pool.
    void Open(World& world, std::string rootName, Template source);
    // The same, with the root asleep until Open() below: the pool can be filled
    // ahead, and it counts as made when it is opened.
    void Prepare(World& world, std::string rootName, Template source);
    // Wakes a prepared pool's root, leaving its clones asleep until they are taken.
    void Open();
    bool Prepared() const;

    // Makes spare clones until the pool holds `count` clones, spares included;
    // false when the pool is not open or prepared, or the template cannot be cloned.
    bool Reserve(std::size_t count);

    Entity* Root() const { return root_; }
    // The clones handed out so far, in that order; spares are not among them.
    const std::vector<Entity*>& Clones() const { return clones_; }
    // The spares, asleep, the next one to be handed out last.
    const std::vector<Entity*>& Spares() const { return spares_; }
    const Template& Source() const { return source_; }

    // The first clone handed out that is switched off, left as it is; nullptr
    // when all are in use.
    Entity* FindFree() const;
    // A clone never handed out before, at a world pose under the root and
    // switched on as its template is: the next spare, woken, or a new clone.
    // nullptr when the pool is not open or the template cannot be cloned.
    Entity* Clone(Vec3 at, float rotationDeg);
    // The first free clone moved to `at` (and turned to `rotationDeg`) before it is
    // switched on, since its activation reads where it is; or a new clone there.
    Entity* Take(Vec3 at);
    Entity* Take(Vec3 at, float rotationDeg);

  private:
    Entity* TakePosed(Vec3 at, const float* rotationDeg);
    void Start(World& world, std::string rootName, Template source);

    World* world_ = nullptr;
    Template source_;
    Entity* root_ = nullptr;
    std::vector<Entity*> clones_;
    std::vector<Entity*> spares_;  // asleep, the next one to hand out last
    Entity* holder_ = nullptr;     // the spares' parent: switched off and asleep for good
    bool sourceActive_ = true;     // the template's own active flag, which sleeping clears
};

}  // namespace hw
