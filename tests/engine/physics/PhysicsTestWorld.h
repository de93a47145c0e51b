// A world with physics over a temporary asset folder, and a behaviour that
// records the contact hooks it receives.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/TestWorld.h"

namespace hw::test {

// Layers and pairs of the physics tests; "Ghost" meets nothing.
inline const char* const kTestPhysics = R"({
  "layers": ["Default", "Ground", "Ball", "Probe", "Zone", "Coin", "Enemy", "Ghost"],
  "collide": [["Ball", "Ground"], ["Probe", "Zone"], ["Probe", "Enemy"], ["Enemy", "Enemy"],
              ["Coin", "Ground"]],
  "query": ["Coin"],
  "gravity": [0, -9.81]
})";

// The core tests' temporary asset folder serves here too.
using TempDir = TempAssets;

// Records every contact hook; `react` runs inside the hook.
class ContactLog : public Behaviour {
  public:
    struct Hit {
        Collider2D* other;
        bool sensor;
        bool activeAtCall;
        int activation;  // how many times the entity had been activated at the call
    };
    void OnActivated() override { ++activations; }
    void OnSensorContact(Collider2D& other) override { Record(other, true); }
    void OnBodyContact(Collider2D& other) override { Record(other, false); }
    int Count(bool sensor) const {
        int n = 0;
        for (const Hit& h : hits) n += h.sensor == sensor;
        return n;
    }
    int CountFrom(const Entity* e) const {
        int n = 0;
        for (const Hit& h : hits) n += &h.other->GetEntity() == e;
        return n;
    }
    std::vector<Hit> hits;
    int activations = 0;
    std::function<void(ContactLog&, Collider2D&)> react;

  private:
    void Record(Collider2D& other, bool sensor) {
        hits.push_back({&other, sensor, GetEntity().ActiveInHierarchy(), activations});
        if (react) react(*this, other);
    }
};

inline BoxCollider2D& AddBox(Entity& e, Vec2 size, bool sensor = false) {
    auto& c = e.Add<BoxCollider2D>();
    c.SetSize(size);
    c.SetSensor(sensor);
    return c;
}
inline CircleCollider2D& AddCircle(Entity& e, float radius, bool sensor = false) {
    auto& c = e.Add<CircleCollider2D>();
    c.SetRadius(radius);
    c.SetSensor(sensor);
    return c;
}
inline Rigidbody2D& AddBody(Entity& e, RigidbodyType type, float gravityScale = 1) {
    auto& r = e.Add<Rigidbody2D>();
    r.SetBodyType(type);
    r.SetGravityScale(gravityScale);
    return r;
}

struct PhysicsTestWorld {
    TempDir files;
    std::unique_ptr<AssetStore> assets;
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;

    explicit PhysicsTestWorld(const std::string& physicsJson = kTestPhysics) {
        files.Write("physics.json", physicsJson);
        assets = std::make_unique<AssetStore>(std::vector<AssetRoot>{files.Dir()});
        world = std::make_unique<World>(*assets);
        world->GetLog().SetEcho(false);
        RegisterPhysicsComponents();
        physics = std::make_unique<PhysicsWorld>(*world);
    }
    ~PhysicsTestWorld() {
        // Entities go while the physics world still exists, so their bodies are
        // released the way a scene change releases them.
        world->UnloadScene();
        physics.reset();
        world.reset();
    }

    // Builds an entity in code: `build` adds its components before it goes live.
    Entity* Make(const std::string& name, Vec2 pos, const std::string& layer,
                 const std::function<void(Entity&)>& build, Entity* parent = nullptr) {
        Entity* e = world->NewEntity(name);
        if (parent) e->SetParent(parent, false);
        e->SetLayer(world->LayerIndex(layer));
        e->GetTransform().SetLocalPosition({pos.x, pos.y, 0});
        build(*e);
        world->MakeLiveAll({e});
        return e;
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) world->Frame(1.0f / 60);
    }
    // Exactly one fixed step per frame.
    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) world->Frame(World::kFixedStep);
    }
    static void MoveBy(Entity& e, Vec2 d) {
        Vec3 p = e.GetTransform().Position();
        e.GetTransform().SetPosition({p.x + d.x, p.y + d.y, p.z});
    }
};

}  // namespace hw::test
