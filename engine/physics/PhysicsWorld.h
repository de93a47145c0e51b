// The physics of one world: a Box2D world stepped at the fixed rate, one body per
// entity with physics components, contact hooks delivered after each step, and
// overlap queries for the gunner's taps.
//
// Bodies come in two kinds:
// - with a Rigidbody2D: simulated (dynamic, kinematic) or fixed (static). After
//   each step a moving body's position and rotation are written back into its
//   transform. When the game writes the transform itself, the body jumps there
//   and keeps its velocity.
// - colliders only: the game moves the entity by writing its transform (bullets,
//   enemies, coins in flight). Such a body is dynamic, ignores gravity and never
//   sleeps, so it meets static and kinematic colliders too. Before each step it
//   is put where its transform is, when that changed (Transform::Version), so its
//   contacts are those of where the game has drawn it. Solid shapes of such a
//   body push but are not pushed: to shove things, use a kinematic Rigidbody2D.
//   (Giving these bodies the velocity that carries them onto their transforms
//   instead was measured slower in a full battle: the longer broad-phase boxes
//   Box2D then keeps mean more candidate pairs per body, though fewer re-inserts;
//   see bench/bench_physics.cpp.)
//   When all of such a body's shapes are sensors, Box2D's broad phase does not
//   hold it at all: its body is switched off and kept in a second Box2D world
//   that is never stepped, only to hold its shapes; the engine keeps where it is
//   (PhysicsBody::at, BodyPose) and finds its overlaps itself, layer pair
//   by layer pair, sweeping along x. A battle moves thousands of bullets every
//   step and most of their neighbours are layers they never meet; Box2D would
//   re-insert each of them and test it against all of them. The overlap test
//   itself is Box2D's, on the same shapes and transforms, so such bodies begin
//   the same contacts at the same steps. They are out of the stepped world
//   because Box2D sizes a step's scratch space by every body the world holds,
//   switched off or not, and thousands of them would push it onto the heap.
// Walls, ground and other fixed scenery want a static Rigidbody2D: without one
// they would be awake dynamic bodies that pair with everything near them.
//
// Box2D reports a contact only where at least one body is dynamic and awake:
// static and kinematic colliders never meet each other.
//
// The contacts begun in a step are delivered after it, when the world is no
// longer locked, those the engine found first (ordered by when the two shapes
// last came into the world), then Box2D's: OnSensorContact if either shape is a sensor, else OnBodyContact,
// to the behaviours of both entities, each given the other's collider. An entity
// hears of a contact only while it is active and has not been switched off since
// the step (hooks may switch entities off, or off and on again as pools do); the
// collider it is given may belong to an entity switched off earlier in the same
// delivery.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsConfig.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"

namespace hw {

class Entity;
class World;

// Registers Rigidbody2D, BoxCollider2D and CircleCollider2D by name for scene files.
void RegisterPhysicsComponents();

// The engine's record of one entity's body, shared by its physics components.
struct PhysicsBody {
    PhysicsWorld* owner = nullptr;
    Entity* entity = nullptr;
    b2Body* body = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // nullptr: moved by its transform
    uint64_t serial = 0;
    uint32_t syncedVersion = 0;  // transform version the body last matched
    uint32_t epoch = 0;          // bumped each time the body is enabled
    Vec2 scale{1, 1};
    int layer = 0;
    int parts = 0;  // physics components sharing the body
    int enabledParts = 0;
    int fixtures = 0;
    int solidFixtures = 0;
    int liveIndex = -1;           // index in the list of enabled bodies
    bool pendingImpulse = false;  // its Rigidbody2D was pushed before the body existed
    bool swept = false;           // overlapped by the engine, not by Box2D (see above)
    int sweepList = -1;           // the layer whose sweep list holds its shapes, or -1
    uint32_t sweepStamp = 0;      // its entries there carry this stamp
    // A swept body's Box2D body only holds its shapes and is never moved: where
    // it is, is kept here (the angle in radians, wrapped, with its cosine and
    // sine as Box2D works them out).
    bool parked = false;          // its Box2D body is in the world that is never stepped
    Vec2 at{};
    float angle = 0, cosAngle = 1, sinAngle = 0;
};

class PhysicsWorld : public FrameSystem, public Physics {
  public:
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    // Reads assets/physics.json (errors go to the world's log). The world's PhysicsWorld (and
    // Physics) and a frame system while it lives. Destroy it before the world.
    explicit PhysicsWorld(World& w);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Checks assets/physics.json; each error names the file, the JSON path and what
    // was expected. The "layers" list is read through SceneBuilder::LoadLayers, so
    // the world's layer names are set from the same list. No file is not an error:
    // such a world runs on PhysicsConfig::Permissive.
    static bool LoadConfig(World& w, std::vector<std::string>& errors);
    static bool LoadConfig(World& w, PhysicsConfig& out, std::vector<std::string>& errors);
    const PhysicsConfig& Config() const { return config_; }

    void FixedStep(World& w, float dt) override;
    void OnSceneUnloading(World& w) override;

    // The collider over the query layers (or over layerMask: bit i for layer i)
    // that overlaps the circle, seeing transforms written since the last step.
    // Of several, the one whose shape centre is nearest, then the oldest.
    Collider2D* OverlapCircle(Vec2 centre, float radius) override;
    Collider2D* OverlapCircle(Vec2 centre, float radius, uint32_t layerMask);
    // Mask bits of layers by name; unknown names add nothing.
    uint32_t LayerMask(std::initializer_list<std::string_view> names) const;

    // Makes ready what switching on the world's entities that have physics
    // components but no body yet will need (spares made asleep for a pool,
    // scenery waiting switched off): a body record each, and room in the lists
    // kept per layer for their shapes, so that their first switch-on allocates
    // nothing. Their Box2D bodies, serials and proxies are still made when each
    // is first switched on, in that order, so contacts and queries are those of
    // a world that made the records then.
    void ReadyBodies() override;

    // Box2D bodies, enabled or not, and the enabled ones.
    int BodyCount() const;
    int EnabledBodyCount() const { return static_cast<int>(live_.size()); }
    // The stepped world, and the one that holds the shapes of sensors the
    // engine overlaps itself (switched off, never stepped, never moved).
    b2World& Raw() { return *b2_; }
    b2World& RawSwept() { return *parked_; }
    // Where physics has the entity's body: Box2D's transform for a body it
    // steps, the engine's own for a swept sensor. False if it has none.
    bool BodyPose(const Entity& e, Vec2* position, float* angleRad) const;

  private:
    friend class Collider2D;
    friend class Rigidbody2D;
    class Listener;
    struct OverlapQuery;
    struct Contact {
        Collider2D* a;
        Collider2D* b;
        uint32_t epochA;
        uint32_t epochB;
        bool sensor;
    };
    // One shape in the engine's overlap pass of a step.
    struct Proxy {
        float minX, maxX, minY, maxY;
        uint64_t id;  // Collider2D::proxy_
        const PhysicsBody* body;
        Collider2D* collider;
        const b2Shape* shape;
        b2Transform xf;
        uint32_t stamp;  // the body's sweepStamp when it was listed
    };
    // Two shapes overlapping in this step, the older proxy first.
    struct Touch {
        uint64_t a, b;
        Collider2D* ca;
        Collider2D* cb;
        uint32_t epochA, epochB;
    };

    // From the components.
    void ColliderEnabled(Collider2D& c);
    void ColliderDisabled(Collider2D& c);
    void ColliderRemoved(Collider2D& c);
    void ColliderChanged(Collider2D& c);
    void RigidbodyEnabled(Rigidbody2D& r);
    void RigidbodyDisabled(Rigidbody2D& r);
    void RigidbodyRemoved(Rigidbody2D& r);
    void RigidbodyChanged(Rigidbody2D& r);

    PhysicsBody* BodyFor(Entity& e);
    void JoinRigidbody(PhysicsBody& b, Rigidbody2D& r);
    void PartEnabled(PhysicsBody& b);
    void PartDisabled(PhysicsBody& b);
    void PartRemoved(PhysicsBody& b);
    void AddFixture(PhysicsBody& b, Collider2D& c);
    void DropFixture(PhysicsBody& b, Collider2D& c);
    void RebuildFixtures(PhysicsBody& b);
    void ApplySettings(PhysicsBody& b);
    void ApplyMass(PhysicsBody& b);
    void Refilter(PhysicsBody& b);
    b2Filter FilterFor(int layer) const;
    int LayerOf(const Entity& e) const;
    void MoveToTransform(PhysicsBody& b);
    // The same, the transform's version already read (nothing between changed it).
    void MoveToTransform(PhysicsBody& b, uint32_t version);
    // Layer and scale changes; returns whether the transform moved since the last
    // sync, and gives the transform's version in *version.
    bool Refresh(PhysicsBody& b, uint32_t* version = nullptr);
    void SyncBeforeStep();
    void WriteBack();
    void Deliver();
    void DeliverTo(Collider2D& self, uint32_t epoch, Collider2D& other, bool sensor);
    bool StillLive(const Collider2D& c, uint32_t epoch) const;

    // The engine's own overlap pass (PhysicsSweep.cpp).
    void UpdateKind(PhysicsBody& b);
    void RenewProxies(PhysicsBody& b);
    void AddProxies(const PhysicsBody& b, int layer);
    void MoveBody(PhysicsBody& b, b2World& to);
    void ParkSwept();
    void CountFixtures(int layer, int n);
    void ReserveFixtures(std::size_t layer, std::size_t onLayer, std::size_t all);
    int ClampLayer(int layer) const {
        return layer >= 0 && static_cast<std::size_t>(layer) < config_.layers.size() ? layer : 0;
    }
    static bool LeftOf(const Proxy& p, const Proxy& q);
    static void SortNearlySorted(Proxy* first, Proxy* last);
    void Unlist(PhysicsBody& b);
    // Where the body's shapes are: its parked pose, or Box2D's own transform.
    static b2Transform PoseOf(const PhysicsBody& b);
    static void SetPose(PhysicsBody& b, b2Vec2 p, float angle);
    void SweepPair(std::vector<Proxy>& a, std::vector<Proxy>& b, bool same);
    void TestPair(const Proxy& p, const Proxy& q);
    void FindSweptContacts();
    void QuerySwept(OverlapQuery& q, uint32_t layerMask);

    World& world_;
    ServiceSlot<PhysicsWorld> service_{world_, this};
    ServiceSlot<Physics> physicsService_{world_, this};
    PhysicsConfig config_;
    std::unique_ptr<b2World> b2_;
    std::unique_ptr<b2World> parked_;
    // A fixtureless, switched-off body of the stepped world (see FixedStep).
    b2Body* newPairsFlag_ = nullptr;
    bool parkedMoved_ = false;
    // Swept bodies still in the stepped world, moved out at the next step.
    std::vector<PhysicsBody*> toPark_;
    std::unique_ptr<Listener> listener_;
    std::vector<PhysicsBody*> live_;
    std::vector<std::unique_ptr<PhysicsBody>> records_;
    std::vector<PhysicsBody*> free_;
    std::vector<Contact> contacts_;
    // Each list holds room for every shape on its layer, grown when shapes are
    // made, so that a step never grows it.
    std::array<std::vector<Proxy>, PhysicsConfig::kMaxLayers> proxies_;
    std::array<int, PhysicsConfig::kMaxLayers> layerFixtures_{};
    std::vector<Proxy> added_;           // scratch: a step's newcomers to one list
    std::vector<PhysicsBody*> toList_;   // bodies joining a list this step
    uint32_t nextStamp_ = 0;
    int fixtureCount_ = 0;
    std::vector<Touch> touches_;
    std::vector<Touch> touching_;  // the step before, sorted
    uint64_t nextProxy_ = 0;
    uint64_t nextSerial_ = 0;
    uint64_t unloads_ = 0;  // scene unloads; delivery stops when one happens inside it
    bool delivering_ = false;
};

}  // namespace hw
