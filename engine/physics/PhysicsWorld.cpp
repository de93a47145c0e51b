#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include "engine/base/Prefetch.h"
#include "engine/scene/Entity.h"
#include "engine/scene/World.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Box2D times each island it solves, with two clock reads per solver phase,
// only to fill the profile that b2World::GetProfile returns, which the engine
// never reads. A battle's coins are hundreds of islands, each on its own, and
// those clock reads came to an eighth of a battle frame. The shared Box2D on
// the desktop calls its timer through the symbol table, so these definitions,
// linked into every program that steps physics, take the place of its own: the
// profile then reads zero, and nothing else in the step depends on it. (The
// page links Box2D statically and keeps the library's own timer.)
b2Timer::b2Timer() { Reset(); }
void b2Timer::Reset() { m_start_sec = m_start_usec = 0; }
float b2Timer::GetMilliseconds() const { return 0; }
#endif

namespace hw {

namespace {

constexpr float kPi = 3.14159265f;
// How many bodies ahead of the write-back's walk their records are asked for.
constexpr std::size_t kLookAhead = 8;

Collider2D* AsCollider(Component& c) {
    return c.Kind() == ComponentKind::Collider ? static_cast<Collider2D*>(&c) : nullptr;
}
Rigidbody2D* AsRigidbody(Component& c) {
    return c.Kind() == ComponentKind::Rigidbody ? static_cast<Rigidbody2D*>(&c) : nullptr;
}
// Contacts begun in one step of a busy battle; the buffer grows past this only once.
constexpr std::size_t kContactReserve = 1024;
// Proxies Box2D's broad phase has room for from the start (a battle steps tens
// of bodies; the sensors it does not step are swept by the engine).
constexpr int kBroadPhaseRoom = 256;

float WrapAngle(float rad) {
    // fmod gives back what is already in range, exactly: no need to ask it.
    const float x = rad + kPi;
    float r = x >= 0 && x < 2 * kPi ? x : std::fmod(x, 2 * kPi);
    if (r < 0) r += 2 * kPi;
    return r - kPi;
}

b2BodyType ToBox2D(RigidbodyType t) {
    switch (t) {
        case RigidbodyType::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType::Static:
            return b2_staticBody;
        case RigidbodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

bool HasSolidCollider(Entity& e) {
    for (const auto& c : e.Components())
        if (const Collider2D* k = AsCollider(*c); k && !k->IsSensor()) return true;
    return false;
}

// Box2D puts each new fixture first in its body's list: copied from the last
// one back, the copies keep the order, and so the order Box2D meets them in.
void CopyFixtures(b2Fixture* f, b2Body& to) {
    if (!f) return;
    CopyFixtures(f->GetNext(), to);
    b2FixtureDef def;
    def.shape = f->GetShape();
    def.userData = f->GetUserData();
    def.friction = f->GetFriction();
    def.restitution = f->GetRestitution();
    def.restitutionThreshold = f->GetRestitutionThreshold();
    def.density = f->GetDensity();
    def.isSensor = f->IsSensor();
    def.filter = f->GetFilterData();
    to.CreateFixture(&def);
}

// Box2D grows its broad phase's buffers (the tree's nodes, the moved proxies,
// the candidate pairs) inside a step, the first time a step holds more than
// ever before. Here they grow while the world is still empty: a row of
// overlapping circles is made, paired by a step of no length, and destroyed
// from the last one back. Made left to right and taken away in reverse, the
// row leaves the tree empty with its free nodes in order, as in a new tree, so
// later proxies get the numbers and the tree the shape they would have had;
// a step of no length leaves the solver's time ratio alone. The world then goes
// on as a new one would, with room for `proxies` proxies.
void GrowBroadPhase(b2World& w, int proxies) {
    std::vector<b2Body*> row;
    row.reserve(static_cast<std::size_t>(proxies));
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    for (int i = 0; i < proxies; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(static_cast<float>(i) * 0.3f, 0);
        b2Body* b = w.CreateBody(&def);
        b->CreateFixture(&circle, 1);
        row.push_back(b);
    }
    w.Step(0, 1, 1);
    for (auto b = row.rbegin(); b != row.rend(); ++b) w.DestroyBody(*b);
}

}  // namespace

// Box2D calls this inside the step, with the world locked: it only records.
class PhysicsWorld::Listener : public b2ContactListener {
  public:
    explicit Listener(std::vector<Contact>& out) : out_(out) {}
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b || !a->body_ || !b->body_) return;
        out_.push_back({a, b, a->body_->epoch, b->body_->epoch, fa->IsSensor() || fb->IsSensor()});
    }

  private:
    std::vector<Contact>& out_;
};

PhysicsWorld::PhysicsWorld(World& w) : FrameSystem(w, FramePhase::Physics), world_(w) {
    std::vector<std::string> errors;
    if (!LoadConfig(w, config_, errors)) {
        for (const auto& e : errors) w.GetLog().Error(e);
        config_ = PhysicsConfig::Permissive(w);
    }
    b2_ = std::make_unique<b2World>(b2Vec2(config_.gravity.x, config_.gravity.y));
    parked_ = std::make_unique<b2World>(b2Vec2(0, 0));
    b2BodyDef flag;
    flag.type = b2_staticBody;
    flag.enabled = false;
    newPairsFlag_ = b2_->CreateBody(&flag);
    GrowBroadPhase(*b2_, kBroadPhaseRoom);
    listener_ = std::make_unique<Listener>(contacts_);
    b2_->SetContactListener(listener_.get());
    contacts_.reserve(kContactReserve);
    touches_.reserve(kContactReserve);
    touching_.reserve(kContactReserve);
    live_.reserve(256);
    toList_.reserve(256);
    free_.reserve(256);
    toPark_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the physics world forget their bodies, so their
    // later hooks do nothing.
    for (const auto& rec : records_) {
        if (!rec->entity) continue;
        for (const auto& c : rec->entity->Components()) {
            if (auto* k = AsCollider(*c); k && k->body_ == rec.get()) {
                k->body_ = nullptr;
                k->fixture_ = nullptr;
                k->counted_ = false;
            } else if (auto* r = AsRigidbody(*c); r && r->body_ == rec.get()) {
                r->body_ = nullptr;
                r->counted_ = false;
            }
        }
    }
    b2_.reset();
    parked_.reset();
}

int PhysicsWorld::BodyCount() const {
    return b2_->GetBodyCount() - 1 + parked_->GetBodyCount();  // less the flag
}

uint32_t PhysicsWorld::LayerMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (std::string_view n : names)
        for (std::size_t i = 0; i < config_.layers.size(); ++i)
            if (config_.layers[i] == n) mask |= 1u << i;
    return mask;
}

// --- Bodies

int PhysicsWorld::LayerOf(const Entity& e) const {
    return ClampLayer(e.Layer());
}

b2Filter PhysicsWorld::FilterFor(int layer) const {
    const int l = ClampLayer(layer);
    b2Filter f;
    f.categoryBits = static_cast<uint16_t>(1u << l);
    f.maskBits = config_.masks[static_cast<std::size_t>(l)];
    f.groupIndex = 0;
    return f;
}

PhysicsBody* PhysicsWorld::BodyFor(Entity& e) {
    for (const auto& c : e.Components()) {
        if (auto* k = AsCollider(*c); k && k->body_) return k->body_;
        if (auto* r = AsRigidbody(*c); r && r->body_) return r->body_;
    }
    PhysicsBody* b;
    if (!free_.empty()) {
        b = free_.back();
        free_.pop_back();
        *b = PhysicsBody{};
    } else {
        records_.push_back(std::make_unique<PhysicsBody>());
        b = records_.back().get();
        // Room for every body, made now, so that switching bodies on never grows these.
        if (live_.capacity() < records_.size()) live_.reserve(records_.capacity());
        if (toList_.capacity() < records_.size()) toList_.reserve(records_.capacity());
        if (free_.capacity() < records_.size()) free_.reserve(records_.capacity());
    }
    b->owner = this;
    b->entity = &e;
    b->serial = ++nextSerial_;
    const Transform& t = e.GetTransform();
    if (e.Layer() != LayerOf(e))
        world_.GetLog().Warning("entity '" + e.Name() + "' has layer " + std::to_string(e.Layer()) +
                                ", which physics.json does not list; it collides as layer 0");
    b->layer = e.Layer();
    b->scale = t.LossyScale();
    b->syncedVersion = t.Version();

    b2BodyDef def;
    def.type = b2_dynamicBody;
    const Vec3 p = t.Position();
    def.position.Set(p.x, p.y);
    def.angle = WrapAngle(t.Rotation() * kDegToRad);
    def.enabled = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(b);
    // What Box2D will step lives in its stepped world from the start.
    b2World& home = e.GetComponent<Rigidbody2D>() || HasSolidCollider(e) ? *b2_ : *parked_;
    b->body = home.CreateBody(&def);
    b->parked = &home == parked_.get();
    SetPose(*b, def.position, def.angle);

    // A Rigidbody2D anywhere on the entity decides the kind of body from the start,
    // whichever component is enabled first.
    if (Rigidbody2D* r = e.GetComponent<Rigidbody2D>())
        JoinRigidbody(*b, *r);
    else
        ApplySettings(*b);
    return b;
}

void PhysicsWorld::JoinRigidbody(PhysicsBody& b, Rigidbody2D& r) {
    r.body_ = &b;
    ++b.parts;
    if (b.rigidbody) {
        // A second Rigidbody2D on one entity shares the body and decides nothing.
        world_.GetLog().Warning("entity '" + r.GetEntity().Name() +
                                "' has more than one Rigidbody2D; only the first counts");
        return;
    }
    b.rigidbody = &r;
    ApplySettings(b);
    b.body->SetLinearVelocity({r.velocity_.x, r.velocity_.y});
    b.body->SetAngularVelocity(r.angularVelocity_ * kDegToRad);
    if (r.pendingImpulse_.x != 0 || r.pendingImpulse_.y != 0 || r.pendingAngularImpulse_ != 0)
        b.pendingImpulse = true;
}

void PhysicsWorld::ApplySettings(PhysicsBody& b) {
    b2Body& body = *b.body;
    const b2BodyType before = body.GetType();
    if (const Rigidbody2D* r = b.rigidbody) {
        body.SetType(ToBox2D(r->type_));
        body.SetGravityScale(r->gravityScale_);
        body.SetLinearDamping(r->linearDamping_);
        body.SetAngularDamping(r->angularDamping_);
        body.SetFixedRotation(r->fixedRotation_);
        body.SetSleepingAllowed(true);
    } else {
        // Moved by the game: no gravity, no drag, no spin from collisions, and
        // always awake so that it meets static and kinematic colliders.
        body.SetType(b2_dynamicBody);
        body.SetGravityScale(0);
        body.SetLinearDamping(0);
        body.SetAngularDamping(0);
        body.SetFixedRotation(true);
        body.SetSleepingAllowed(false);
    }
    ApplyMass(b);
    // Box2D drops a body's contacts when its type changes; so do the engine's.
    if (body.GetType() != before) RenewProxies(b);
    UpdateKind(b);
}

void PhysicsWorld::RenewProxies(PhysicsBody& b) {
    // Listed again at the next sweep, under the new numbers.
    Unlist(b);
    for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = ColliderOf(f)) c->proxy_ = ++nextProxy_;
}

void PhysicsWorld::UpdateKind(PhysicsBody& b) {
    const bool swept = !b.rigidbody && b.solidFixtures == 0;
    if (swept == b.swept) return;
    b.swept = swept;
    RenewProxies(b);
    // Parked at the next step, not now: a body whose shapes are made again
    // (a new scale) is swept for a moment, and stays where Box2D had it.
    if (swept && b.body->GetWorld() == b2_.get()) toPark_.push_back(&b);
    if (!swept && b.body->GetWorld() != b2_.get()) MoveBody(b, *b2_);
    if (b.enabledParts <= 0) return;
    if (swept) {
        b.body->SetEnabled(false);
    } else {
        MoveToTransform(b);
        b.body->SetEnabled(true);
    }
}

// Box2D cannot hand a body to another world: this one is made again there,
// switched off, with the same state and copies of its fixtures.
void PhysicsWorld::MoveBody(PhysicsBody& b, b2World& to) {
    b2Body& from = *b.body;
    b2BodyDef def;
    def.type = from.GetType();
    // A parked body was never moved: where it is, the engine knows.
    def.position = b.parked ? b2Vec2(b.at.x, b.at.y) : from.GetPosition();
    def.angle = b.parked ? b.angle : from.GetAngle();
    def.linearDamping = from.GetLinearDamping();
    def.angularDamping = from.GetAngularDamping();
    def.allowSleep = from.IsSleepingAllowed();
    def.awake = from.IsAwake();
    def.fixedRotation = from.IsFixedRotation();
    def.bullet = from.IsBullet();
    def.enabled = false;
    def.userData = from.GetUserData();
    def.gravityScale = from.GetGravityScale();
    Unlist(b);
    b2Body* body = to.CreateBody(&def);
    CopyFixtures(from.GetFixtureList(), *body);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = ColliderOf(f)) c->fixture_ = f;
    // After the fixtures: each one moves the centre of mass, which would turn
    // a spin into a drift.
    body->SetLinearVelocity(from.GetLinearVelocity());
    body->SetAngularVelocity(from.GetAngularVelocity());
    from.GetWorld()->DestroyBody(&from);
    b.body = body;
    b.parked = &to == parked_.get();
    SetPose(b, def.position, def.angle);
    ApplyMass(b);
}

void PhysicsWorld::ParkSwept() {
    for (PhysicsBody* b : toPark_)
        if (b->body && b->swept && b->body->GetWorld() == b2_.get()) MoveBody(*b, *parked_);
    toPark_.clear();
}

void PhysicsWorld::CountFixtures(int layer, int n) {
    const auto l = static_cast<std::size_t>(ClampLayer(layer));
    layerFixtures_[l] += n;
    fixtureCount_ += n;
    ReserveFixtures(l, static_cast<std::size_t>(layerFixtures_[l]), static_cast<std::size_t>(fixtureCount_));
}

void PhysicsWorld::ReserveFixtures(std::size_t layer, std::size_t onLayer, std::size_t all) {
    if (proxies_[layer].capacity() < onLayer) proxies_[layer].reserve(2 * onLayer);
    if (added_.capacity() < onLayer) added_.reserve(2 * onLayer);
    // Pairs touching in a step: about one per shape in a crowd; more grow them once.
    if (touches_.capacity() < all) {
        touches_.reserve(2 * all);
        touching_.reserve(2 * all);
    }
    if (contacts_.capacity() < all) contacts_.reserve(2 * all);
}

void PhysicsWorld::ReadyBodies() {
    std::size_t bodies = 0;
    std::array<std::size_t, PhysicsConfig::kMaxLayers> shapes{};
    std::size_t allShapes = 0;
    for (const auto& e : world_.Entities()) {
        bool physics = false;
        bool bodied = false;
        std::size_t waiting = 0;  // colliders with no fixture yet
        for (const auto& c : e->Components()) {
            if (const Collider2D* k = AsCollider(*c)) {
                physics = true;
                bodied = bodied || k->body_;
                waiting += k->body_ ? 0 : 1;
            } else if (const Rigidbody2D* r = AsRigidbody(*c)) {
                physics = true;
                bodied = bodied || r->body_;
            }
        }
        if (!physics) continue;
        if (!bodied) ++bodies;
        shapes[static_cast<std::size_t>(LayerOf(*e))] += waiting;
        allShapes += waiting;
    }
    if (free_.size() < bodies) {
        const std::size_t more = bodies - free_.size();
        records_.reserve(records_.size() + more);
        live_.reserve(records_.capacity());
        toList_.reserve(records_.capacity());
        free_.reserve(records_.capacity());
        for (std::size_t i = 0; i < more; ++i) {
            records_.push_back(std::make_unique<PhysicsBody>());
            free_.push_back(records_.back().get());
        }
    }
    const auto all = static_cast<std::size_t>(fixtureCount_) + allShapes;
    for (std::size_t l = 0; l < shapes.size(); ++l)
        if (shapes[l] > 0) ReserveFixtures(l, static_cast<std::size_t>(layerFixtures_[l]) + shapes[l], all);
}

void PhysicsWorld::ApplyMass(PhysicsBody& b) {
    const Rigidbody2D* r = b.rigidbody;
    if (!r || r->mass_ <= 0 || b.body->GetType() != b2_dynamicBody) return;
    b2MassData md;
    b.body->GetMassData(&md);
    if (md.mass > 0) md.I *= r->mass_ / md.mass;
    md.mass = r->mass_;
    b.body->SetMassData(&md);
}

void PhysicsWorld::Refilter(PhysicsBody& b) {
    CountFixtures(b.layer, -b.fixtures);
    b.layer = b.entity->Layer();
    CountFixtures(b.layer, b.fixtures);
    const b2Filter f = FilterFor(b.layer);
    for (b2Fixture* fx = b.body->GetFixtureList(); fx; fx = fx->GetNext()) fx->SetFilterData(f);
}

void PhysicsWorld::AddFixture(PhysicsBody& b, Collider2D& c) {
    b2FixtureDef def;
    def.friction = c.friction_;
    def.restitution = c.bounciness_;
    def.restitutionThreshold = config_.restitutionThreshold;
    def.density = c.density_;
    def.isSensor = c.sensor_;
    def.filter = FilterFor(b.layer);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = c.MakeFixture(*b.body, def, b.scale);
    // A new fixture tells Box2D's stepped world to look for new pairs (see FixedStep).
    if (b.body->GetWorld() == parked_.get()) parkedMoved_ = true;
    if (c.serial_ == 0) c.serial_ = ++nextSerial_;
    c.proxy_ = ++nextProxy_;
    Unlist(b);
    ++b.fixtures;
    CountFixtures(b.layer, 1);
    if (!c.sensor_) ++b.solidFixtures;
    ApplyMass(b);
    UpdateKind(b);
}

void PhysicsWorld::DropFixture(PhysicsBody& b, Collider2D& c) {
    if (!c.fixture_) return;
    if (!c.fixture_->IsSensor()) --b.solidFixtures;
    Unlist(b);
    b.body->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
    --b.fixtures;
    CountFixtures(b.layer, -1);
    ApplyMass(b);
    UpdateKind(b);
}

void PhysicsWorld::RebuildFixtures(PhysicsBody& b) {
    for (const auto& comp : b.entity->Components())
        if (auto* c = AsCollider(*comp); c && c->body_ == &b) {
            DropFixture(b, *c);
            AddFixture(b, *c);
        }
}

bool PhysicsWorld::Refresh(PhysicsBody& b, uint32_t* version) {
    if (b.entity->Layer() != b.layer) Refilter(b);
    const Transform& t = b.entity->GetTransform();
    const uint32_t v = t.Version();
    if (version) *version = v;
    if (v == b.syncedVersion) return false;
    const Vec2 s = t.LossyScale();
    if (!(s == b.scale)) {
        b.scale = s;
        RebuildFixtures(b);
    }
    return true;
}

void PhysicsWorld::MoveToTransform(PhysicsBody& b) {
    MoveToTransform(b, b.entity->GetTransform().Version());
}

void PhysicsWorld::MoveToTransform(PhysicsBody& b, uint32_t version) {
    const Transform& t = b.entity->GetTransform();
    const Vec3 p = t.Position();
    b.syncedVersion = version;
    if (b.parked) {
        // Only the sweep and the queries look at it, and they read the pose.
        SetPose(b, {p.x, p.y}, WrapAngle(t.Rotation() * kDegToRad));
        parkedMoved_ = true;
        return;
    }
    b.body->SetTransform({p.x, p.y}, WrapAngle(t.Rotation() * kDegToRad));
    if (!b.rigidbody) {
        b.body->SetLinearVelocity({0, 0});
        b.body->SetAngularVelocity(0);
    } else if (b.body->GetType() != b2_staticBody) {
        b.body->SetAwake(true);
    }
}

void PhysicsWorld::PartEnabled(PhysicsBody& b) {
    if (b.enabledParts++ > 0) return;
    // It may have been moved, scaled or put on another layer while away.
    Refresh(b);
    MoveToTransform(b);
    if (!b.swept) b.body->SetEnabled(true);
    RenewProxies(b);
    ++b.epoch;
    b.liveIndex = static_cast<int>(live_.size());
    live_.push_back(&b);
}

void PhysicsWorld::PartDisabled(PhysicsBody& b) {
    if (b.enabledParts <= 0 || --b.enabledParts > 0) return;
    Unlist(b);
    // A parked body is never switched on (see UpdateKind): a pool's bullet going
    // back need not touch its Box2D body.
    if (!b.parked) b.body->SetEnabled(false);
    if (b.liveIndex >= 0 && static_cast<std::size_t>(b.liveIndex) < live_.size()) {
        PhysicsBody* last = live_.back();
        live_[static_cast<std::size_t>(b.liveIndex)] = last;
        last->liveIndex = b.liveIndex;
        live_.pop_back();
    }
    b.liveIndex = -1;
}

void PhysicsWorld::PartRemoved(PhysicsBody& b) {
    if (--b.parts > 0) return;
    if (b.liveIndex >= 0) {
        b.enabledParts = 1;
        PartDisabled(b);
    }
    Unlist(b);
    b.body->GetWorld()->DestroyBody(b.body);
    b = PhysicsBody{};
    free_.push_back(&b);
}

// --- Component hooks

void PhysicsWorld::ColliderEnabled(Collider2D& c) {
    if (!c.body_) {
        PhysicsBody* b = BodyFor(c.GetEntity());
        c.body_ = b;
        ++b->parts;
        AddFixture(*b, c);
    }
    if (!c.counted_) {
        c.counted_ = true;
        PartEnabled(*c.body_);
    }
}

void PhysicsWorld::ColliderDisabled(Collider2D& c) {
    if (!c.counted_) return;
    c.counted_ = false;
    PartDisabled(*c.body_);
}

void PhysicsWorld::ColliderRemoved(Collider2D& c) {
    PhysicsBody& b = *c.body_;
    if (delivering_)
        for (Contact& k : contacts_)
            if (k.a == &c || k.b == &c) k.a = k.b = nullptr;
    ColliderDisabled(c);
    DropFixture(b, c);
    c.body_ = nullptr;
    PartRemoved(b);
}

void PhysicsWorld::ColliderChanged(Collider2D& c) {
    DropFixture(*c.body_, c);
    AddFixture(*c.body_, c);
}

void PhysicsWorld::RigidbodyEnabled(Rigidbody2D& r) {
    if (!r.body_) {
        // Found through a collider already in the world, or made now.
        PhysicsBody* b = BodyFor(r.GetEntity());
        if (!r.body_) JoinRigidbody(*b, r);
    }
    if (!r.counted_) {
        r.counted_ = true;
        PartEnabled(*r.body_);
    }
}

void PhysicsWorld::RigidbodyDisabled(Rigidbody2D& r) {
    if (!r.counted_) return;
    r.counted_ = false;
    PartDisabled(*r.body_);
}

void PhysicsWorld::RigidbodyRemoved(Rigidbody2D& r) {
    PhysicsBody& b = *r.body_;
    RigidbodyDisabled(r);
    r.body_ = nullptr;
    if (b.rigidbody == &r) {
        b.rigidbody = nullptr;
        if (b.parts > 1) ApplySettings(b);  // its colliders stay, moved by the game now
    }
    PartRemoved(b);
}

void PhysicsWorld::RigidbodyChanged(Rigidbody2D& r) {
    if (r.body_->rigidbody == &r) ApplySettings(*r.body_);
}

// --- The step

void PhysicsWorld::SyncBeforeStep() {
    // Records and entities lie wherever they were made, and a battle's thousands
    // of them do not stay in the cache from step to step: each is asked for a
    // few bodies ahead, its entity once its record is at hand. A record spans
    // two cache lines; an entity's transform and its layer are its first two.
    constexpr std::size_t kRecordsAhead = 8, kEntitiesAhead = 4;
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kRecordsAhead < n) PrefetchLines(live_[i + kRecordsAhead], 2);
        if (i + kEntitiesAhead < n) PrefetchLines(live_[i + kEntitiesAhead]->entity, 2);
        PhysicsBody* b = live_[i];
        if (b->pendingImpulse) {
            b->pendingImpulse = false;
            if (Rigidbody2D* r = b->rigidbody) {
                b->body->ApplyLinearImpulseToCenter({r->pendingImpulse_.x, r->pendingImpulse_.y},
                                                    true);
                b->body->ApplyAngularImpulse(r->pendingAngularImpulse_, true);
                r->pendingImpulse_ = {};
                r->pendingAngularImpulse_ = 0;
            }
        }
        // The version Refresh reads is the one the move records: one walk up
        // the parents per body and step.
        uint32_t version = 0;
        if (Refresh(*b, &version)) {
            MoveToTransform(*b, version);
        } else if (!b->rigidbody && b->solidFixtures > 0) {
            // Solid shapes the game moves can be pushed by what they hit; they
            // stay where the game put them.
            const Transform& t = b->entity->GetTransform();
            const Vec3 p = t.Position();
            const b2Vec2 at = b->body->GetPosition();
            if (p.x != at.x || p.y != at.y ||
                WrapAngle(t.Rotation() * kDegToRad) != WrapAngle(b->body->GetAngle()))
                MoveToTransform(*b);
        }
    }
}

void PhysicsWorld::WriteBack() {
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kLookAhead < n) PrefetchLines(live_[i + kLookAhead], 2);
        PhysicsBody* b = live_[i];
        if (!b->rigidbody || !b->body->IsAwake() || b->body->GetType() == b2_staticBody) continue;
        Transform& t = b->entity->GetTransform();
        const b2Vec2& p = b->body->GetPosition();
        const Vec3 at = t.Position();
        if (p.x != at.x || p.y != at.y) t.SetPosition({p.x, p.y, at.z});
        const float deg = WrapAngle(b->body->GetAngle()) * kRadToDeg;
        if (deg != t.Rotation()) t.SetRotation(deg);
        b->syncedVersion = t.Version();
    }
}

void PhysicsWorld::FixedStep(World&, float dt) {
    if (!(dt > 0)) return;
    ParkSwept();
    SyncBeforeStep();
    contacts_.clear();
    // Before Box2D's step: Box2D, too, tests its contacts against where bodies
    // are when the step begins.
    FindSweptContacts();
    // Box2D looks for new pairs before a step only if a body of its world was
    // moved or given a shape since the last one; pairs that a layer or body
    // type change touched otherwise wait for the step after. Moving a swept
    // body counts too, so that when such contacts begin does not depend on
    // which world holds the swept bodies. Moving the flag body says so.
    if (parkedMoved_) {
        newPairsFlag_->SetTransform(b2Vec2_zero, 0);
        parkedMoved_ = false;
    }
    b2_->Step(dt, kVelocityIterations, kPositionIterations);
    WriteBack();
    Deliver();
}

bool PhysicsWorld::StillLive(const Collider2D& c, uint32_t epoch) const {
    const PhysicsBody* b = c.body_;
    return b && b->epoch == epoch && b->enabledParts > 0 && c.GetEntity().ActiveInHierarchy();
}

void PhysicsWorld::DeliverTo(Collider2D& self, uint32_t epoch, Collider2D& other, bool sensor) {
    Entity& e = self.GetEntity();
    const uint64_t unloads = unloads_;
    // Indexed, re-reading the size: a hook may add behaviours to the entity.
    for (std::size_t i = 0; i < e.Behaviours().size(); ++i) {
        if (!StillLive(self, epoch)) return;
        Behaviour* b = e.Behaviours()[i];
        if (!b->IsActive()) continue;
        if (sensor)
            b->OnSensorContact(other);
        else
            b->OnBodyContact(other);
        if (unloads_ != unloads) return;
    }
}

void PhysicsWorld::Deliver() {
    if (contacts_.empty()) return;
    delivering_ = true;
    const uint64_t unloads = unloads_;
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        Contact c = contacts_[i];
        if (c.a && c.b) DeliverTo(*c.a, c.epochA, *c.b, c.sensor);
        if (unloads_ != unloads) break;
        c = contacts_[i];
        if (c.a && c.b) DeliverTo(*c.b, c.epochB, *c.a, c.sensor);
        if (unloads_ != unloads) break;
    }
    contacts_.clear();
    delivering_ = false;
}

void PhysicsWorld::OnSceneUnloading(World&) {
    ++unloads_;
    contacts_.clear();
    touching_.clear();
}

// --- Queries

bool PhysicsWorld::BodyPose(const Entity& e, Vec2* position, float* angleRad) const {
    for (const auto& c : e.Components()) {
        const PhysicsBody* b = nullptr;
        if (const Collider2D* k = AsCollider(*c)) b = k->body_;
        else if (const Rigidbody2D* r = AsRigidbody(*c)) b = r->body_;
        if (!b || b->owner != this || !b->body) continue;
        const b2Transform xf = PoseOf(*b);
        if (position) *position = {xf.p.x, xf.p.y};
        if (angleRad) *angleRad = b->parked ? b->angle : b->body->GetAngle();
        return true;
    }
    return false;
}

struct PhysicsWorld::OverlapQuery : b2QueryCallback {
    const PhysicsWorld* physics = nullptr;
    b2CircleShape circle;
    b2Transform identity;
    uint32_t mask = 0;
    Collider2D* best = nullptr;
    float bestDistance = 0;
    uint64_t bestSerial = 0;

    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = ColliderOf(f);
        if (!c || !(mask & (1u << physics->LayerOf(c->GetEntity())))) return true;
        const b2Shape* shape = f->GetShape();
        const b2Transform xf = PoseOf(*c->body_);
        bool hit = false;
        for (int32 i = 0; i < shape->GetChildCount() && !hit; ++i)
            hit = b2TestOverlap(&circle, 0, shape, i, identity, xf);
        if (!hit) return true;
        b2Vec2 centre = xf.p;
        if (shape->GetType() == b2Shape::e_circle)
            centre = b2Mul(xf, static_cast<const b2CircleShape*>(shape)->m_p);
        else if (shape->GetType() == b2Shape::e_polygon)
            centre = b2Mul(xf, static_cast<const b2PolygonShape*>(shape)->m_centroid);
        const float d = b2DistanceSquared(centre, circle.m_p);
        const uint64_t serial = c->serial_;
        if (!best || d < bestDistance || (d == bestDistance && serial < bestSerial)) {
            best = c;
            bestDistance = d;
            bestSerial = serial;
        }
        return true;
    }
};

void PhysicsWorld::QuerySwept(OverlapQuery& q, uint32_t layerMask) {
    for (PhysicsBody* b : live_) {
        if (!b->swept || !(layerMask & (1u << LayerOf(*b->entity)))) continue;
        for (b2Fixture* f = b->body->GetFixtureList(); f; f = f->GetNext()) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, PoseOf(*b), 0);
            const b2Vec2 c = q.circle.m_p;
            const float r = q.circle.m_radius;
            if (box.lowerBound.x <= c.x + r && c.x - r <= box.upperBound.x &&
                box.lowerBound.y <= c.y + r && c.y - r <= box.upperBound.y)
                q.ReportFixture(f);
        }
    }
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 centre, float radius) {
    return OverlapCircle(centre, radius, config_.queryMask);
}

Collider2D* PhysicsWorld::OverlapCircle(Vec2 centre, float radius, uint32_t layerMask) {
    if (!(radius >= 0) || b2_->IsLocked()) return nullptr;
    // Bodies the game moved since the last step are put where their transforms
    // say first, so that a tap finds a coin where it is drawn.
    for (PhysicsBody* b : live_)
        if (layerMask & (1u << LayerOf(*b->entity)))
            if (Refresh(*b)) MoveToTransform(*b);

    OverlapQuery q;
    q.physics = this;
    q.circle.m_p.Set(centre.x, centre.y);
    q.circle.m_radius = radius;
    q.identity.SetIdentity();
    q.mask = layerMask;
    b2AABB box;
    box.lowerBound.Set(centre.x - radius, centre.y - radius);
    box.upperBound.Set(centre.x + radius, centre.y + radius);
    b2_->QueryAABB(&q, box);
    QuerySwept(q, layerMask);
    return q.best;
}

}  // namespace hw
