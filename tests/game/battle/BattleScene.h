// What the battle, enemy and combat tests share: a battle scene built like the
// game's own from the real templates (without the HUD and the player's side),
// a gunner that shoots standing enemies dead, and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Registry.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/battle/GameController.h"
#include "game/combat/Shootable.h"
#include "game/core/EventManager.h"
#include "game/core/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "tests/support/GameWorld.h"

namespace game::testing {

// One phase of a level table: the kind, its delay, how many and how often.
struct Wave {
    const char* type;
    float timeDelay;
    int enemyAmount;
    float spawnRate;
};

inline std::string LevelJson(const std::vector<Wave>& phases) {
    std::string s = "{\"phases\": [";
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const Wave& p = phases[i];
        s += (i ? ", " : "") + std::string("{\"type\": \"") + p.type +
             "\", \"timeDelay\": " + std::to_string(p.timeDelay) +
             ", \"enemyAmount\": " + std::to_string(p.enemyAmount) +
             ", \"spawnRate\": " + std::to_string(p.spawnRate) + "}";
    }
    return s + "]}";
}

struct BattleOptions {
    std::vector<std::string> levels;  // LevelJson() of each level, level 1 first
    int wallHP = 100;
    std::string extraEntities;  // more entities, each followed by a comma
    // The kinds other helpers build fall back on the rifleman, so that these
    // tests depend on nothing but the templates they are about.
    const char* melee = "templates/enemy_normal_ground.json";
    const char* boom = "templates/enemy_normal_ground.json";
    const char* ship = "templates/enemy_normal_ground.json";
};

// The battle controller's template of every enemy kind: the kinds these tests are
// about with their own, any other with the rifleman's.
inline std::string KindFields(const BattleOptions& o) {
    const std::pair<std::string_view, const char*> own[] = {
        {"normalOnGround", "templates/enemy_normal_ground.json"},
        {"bigOnGround", "templates/enemy_big_ground.json"},
        {"meleeOnGround", o.melee},
        {"boom", o.boom},
        {"normalOnAir", "templates/enemy_normal_air.json"},
        {"bigOnAir", "templates/enemy_big_air.json"},
        {"ship", o.ship},
    };
    std::string fields;
    for (const EnemyKind& kind : kEnemyKinds) {
        const char* path = "templates/enemy_normal_ground.json";
        for (const auto& [field, p] : own)
            if (field == kind.field) path = p;
        fields += std::string("\"") + kind.field + "\": \"" + path + "\", ";
    }
    return fields;
}

// The battle scene, written as scenes/<name>.json of the fixture root.
inline std::string BattleSceneJson(const BattleOptions& o) {
    std::string levels;
    for (std::size_t i = 0; i < o.levels.size(); ++i) levels += (i ? ", " : "") + o.levels[i];
    return std::string(R"({ "entities": [
  { "name": "Main Camera", "components": [ { "type": "Camera", "size": 3, "main": true } ] },
  { "template": "templates/ground.json", "name": "Ground" },
  { "template": "templates/wall.json", "name": "Wall" },
  { "template": "templates/sounds.json", "name": "Sounds" },
  { "template": "templates/rockets.json", "name": "Rockets" },
  { "name": "Helper", "active": false },
  { "name": "Grenade", "active": false },
  { "name": "CoinPoint", "position": [-4.55, 2.65] },
)") + o.extraEntities +
           R"(
  { "name": "GameController", "behaviours": { "GameController": {
      )" + KindFields(o) + R"(
      "humanBulletCollideTemplate": "templates/fx_human_bullet_collide.json",
      "enemyBulletCollideTemplate": "templates/fx_enemy_bullet_collide.json",
      "explosionTemplate": "templates/fx_explosion.json",
      "coinTemplate": "templates/coin.json",
      "pointPullCoin": "/CoinPoint",
      "wallHP": )" +
           std::to_string(o.wallHP) +
           R"(,
      "wallSprite": "/Wall",
      "wallBreakSpr": ["sprites/wall_damaged1.svg", "sprites/wall_damaged2.svg"],
      "wallAnim": "/Wall",
      "helper": "/Helper",
      "humanRocketGroup3": ["/Rockets/Group3/Rocket1", "/Rockets/Group3/Rocket2", "/Rockets/Group3/Rocket3"],
      "humanRocketGroup5": ["/Rockets/Group5/Rocket1", "/Rockets/Group5/Rocket2", "/Rockets/Group5/Rocket3",
                            "/Rockets/Group5/Rocket4", "/Rockets/Group5/Rocket5"],
      "grenade": "/Grenade",
      "levels": [ )" +
           levels + R"( ] } } }
] })";
}

inline constexpr EnemyType kShooters[] = {EnemyType::NORMAL_ON_GROUND, EnemyType::BIG_ON_GROUND,
                                          EnemyType::NORMAL_ON_AIR, EnemyType::BIG_ON_AIR};

// Every enemy of the controller's pools that is in play now.
inline std::vector<Entity*> LiveEnemies(hw::World& world) {
    std::vector<Entity*> out;
    if (GameController* gc = world.Get<GameController>())
        for (int t = 0; t < kEnemyKindCount; ++t)
            for (Entity* e : gc->PoolList(static_cast<EnemyType>(t)))
                if (e->ActiveInHierarchy()) out.push_back(e);
    return out;
}

// Stands in for the player: shoots real bullets from its spawn point at the
// nearest enemy that has stopped, until it has the kills it was asked for.
class TestGunner : public Shootable {
  public:
    void Describe(Fields& f) override {
        Shootable::Describe(f);
        f("killsWanted", killsWanted, Range(-1, 100000));
    }
    void OnFirstFrame() override {
        Shootable::OnFirstFrame();
        BulletsPool()->SetName("Test gunner bullet pool");
    }
    void OnFrame() override {
        GameController* gc = GetWorld().Get<GameController>();
        if (!gc || Now() < nextFire) return;
        if (killsWanted >= 0 && gc->TotalEnemiesDead() >= killsWanted) return;
        const Vec3 from = spawnBulletPoint->GetTransform().Position();
        Entity* best = nullptr;
        float bestDistance = 0;
        for (EnemyType t : kShooters)
            for (Entity* e : gc->PoolList(t)) {
                if (!e->ActiveInHierarchy()) continue;
                auto* mover = e->GetBehaviour<Enemy>();
                if (!mover || mover->IsMoving()) continue;
                Entity* body = e->FindPath("Body");
                if (!body) continue;
                const Vec3 d = body->GetTransform().Position() - from;
                const float distance = d.x * d.x + d.y * d.y;
                if (!best || distance < bestDistance) {
                    best = body;
                    bestDistance = distance;
                }
            }
        if (!best) return;
        const Vec3 d = best->GetTransform().Position() - from;
        spawnBulletPoint->GetTransform().SetRotation(std::atan2(d.y, d.x) * kRadToDeg);
        Shoot();
        nextFire = Now() + fireRate;
    }

  private:
    int killsWanted = -1;
};

inline void RegisterTestBehaviours() {
    static bool done = false;
    if (done) return;
    done = true;
    hw::Registry::Global().AddBehaviour<TestGunner>("TestGunner");
}

// The test gunner where the player's gunner stands.
inline std::string TestGunnerJson(int killsWanted = -1, float fireRate = 0.12f) {
    return R"(  { "name": "TestGunner", "position": [-3.9, 1.2],
    "behaviours": { "TestGunner": { "bulletTemplate": "templates/bullet_human.json",
      "spawnBulletPoint": "Muzzle", "fireRate": )" +
           std::to_string(fireRate) + R"(, "killsWanted": )" + std::to_string(killsWanted) +
           R"( } },
    "children": [ { "name": "Muzzle", "position": [0.5, 0] } ] },
)";
}

// Every upgrade of the shop bought to its last level, every line unlocked.
template <class Prefs>
void BuyEverything(Prefs& prefs) {
    for (const char* k : {"PlayerUpgrade", "HelperUpgrade", "MissileUpgrade", "GrenadeUpgrade"})
        prefs.SetInt(k, 6);
    for (const char* k : {"HelperUpgradeUnlock", "MissileUpgradeUnlock", "GrenadeUpgradeUnlock"})
        prefs.SetInt(k, 1);
}

// The autoplayer without its shopping, for a battle played to the end.
inline AutoPlayer::Settings BattleOnly() {
    AutoPlayer::Settings s;
    s.shop = false;
    return s;
}

// Whether any source of one of the sound manager's groups is playing.
inline bool AnyPlaying(const SoundManager::Group& group) {
    for (hw::AudioSource* s : group)
        if (s && s->IsPlaying()) return true;
    return false;
}

// Counts what the hub carries while it lives; its handles unsubscribe when it goes.
struct EventLog {
    struct Effect {
        Events kind;
        Vec3 at;
    };
    std::vector<Effect> effects;
    std::vector<int> wallHits;
    std::vector<std::pair<int, Vec3>> coins;
    std::vector<float> scores;
    std::vector<Entity*> detected, lost;
    // The controller's kill count at each event, to tell what came before the count.
    std::vector<std::pair<const char*, int>> order;

    explicit EventLog(hw::World& world) : world_(world) {
        EventManager& h = Hub(world);
        subs.push_back(h.OnSpawnEffect.Subscribe(Bind<&EventLog::Effect_>(this)));
        subs.push_back(h.OnHumanWallIsAttack.Subscribe(Bind<&EventLog::Wall_>(this)));
        subs.push_back(h.OnSpawnCoin.Subscribe(Bind<&EventLog::Coin_>(this)));
        subs.push_back(h.OnGetScore.Subscribe(Bind<&EventLog::Score_>(this)));
        subs.push_back(h.OnHelperDetectEnemy.Subscribe(Bind<&EventLog::Detect_>(this)));
        subs.push_back(h.OnEnemyDisappearAwayHelperVision.Subscribe(Bind<&EventLog::Lost_>(this)));
    }
    hw::World& world_;
    std::vector<hw::Subscription> subs;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    int Count(Events kind) const {
        int n = 0;
        for (const auto& e : effects) n += e.kind == kind;
        return n;
    }

  private:
    int Kills() const {
        GameController* gc = world_.Get<GameController>();
        return gc ? gc->TotalEnemiesDead() : -1;
    }
    void Effect_(Events kind, Vec3 at) {
        effects.push_back({kind, at});
        if (kind == Events::EXPLODE) order.push_back({"explode", Kills()});
    }
    void Wall_(int32_t damage) { wallHits.push_back(damage); }
    void Coin_(int32_t n, Vec3 at) {
        coins.push_back({n, at});
        order.push_back({"coin", Kills()});
    }
    void Score_(float s) {
        scores.push_back(s);
        order.push_back({"score", Kills()});
    }
    void Detect_(Entity* e) { detected.push_back(e); }
    void Lost_(Entity* e) {
        lost.push_back(e);
        order.push_back({"lost", Kills()});
    }
};

}  // namespace game::testing
