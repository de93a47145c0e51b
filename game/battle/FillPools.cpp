// How many clones of each kind a battle can have in use at once, from its level
// and the rules of each kind, and every pool filled with that many before the
// battle's first frame: nothing is cloned in the middle of a battle.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/render/Camera.h"
#include "game/battle/GameController.h"
#include "game/combat/Shootable.h"
#include "game/combat/SingleCoin.h"
#include "game/enemies/Hittable.h"
#include "game/enemies/EnemyShip.h"

namespace game {

namespace {

// The longest straight line a bullet flies before it has left the view: the
// view's diagonal, and a unit more for the bullet's own size and where it starts.
float ViewReach(hw::World& world) {
    const auto* cam = world.Get<hw::Camera>();
    const float h = 2 * (cam ? cam->OrthographicSize() : 3.0f);
    const float w = h * static_cast<float>(hw::Camera::kPixelWidth) / static_cast<float>(hw::Camera::kPixelHeight);
    return std::sqrt(w * w + h * h) + 1;
}

// How long an effect stays in play: its animation's clip up to the frame whose
// event switches it off. A second when the template does not say.
float EffectLife(const Template& t) {
    constexpr float kUnknown = 1.0f;
    if (!t) return kUnknown;
    const hw::Json& j = t.prefab->json;
    const auto components = j.find("components");
    if (components == j.end() || !components->is_array()) return kUnknown;
    for (const hw::Json& c : *components) {
        if (!c.is_object() || c.value("type", std::string()) != "Animator") continue;
        const auto clips = c.find("clips");
        if (clips == c.end() || !clips->is_array()) return kUnknown;
        const std::string first = c.value("default", std::string());
        for (const hw::Json& clip : *clips) {
            if (!clip.is_object()) continue;
            if (!first.empty() && clip.value("name", std::string()) != first) continue;
            const float fps = clip.value("fps", 0.0f);
            const auto frames = clip.find("frames");
            if (!(fps > 0) || frames == clip.end() || !frames->is_array()) return kUnknown;
            float shown = static_cast<float>(frames->size());
            if (const auto events = clip.find("events"); events != clip.end() && events->is_array())
                for (const hw::Json& e : *events)
                    if (e.is_object() && e.value("op", std::string()) == "TurnOff")
                        shown = std::min(shown, e.value("frame", shown));
            return shown / fps;
        }
        return kUnknown;
    }
    return kUnknown;
}

// The coins an enemy drops when it is shot down.
int CoinsOf(const Entity& e) {
    if (const auto* b = e.GetBehaviour<Hittable>()) return b->CoinNumber();
    for (const Entity* c : e.Children())
        if (const int n = CoinsOf(*c)) return n;
    return 0;
}

}  // namespace

void GameController::FillPools(int level) {
    const Level* const played = LevelNumbered(levels, level);
    if (!played) return;
    hw::World& world = GetWorld();
    const float reach = ViewReach(world);

    // When the waves send each enemy, in seconds from their start, by kind.
    constexpr int kKinds = kEnemyKindCount;
    std::array<std::vector<float>, kKinds> sent;
    float t = 0;
    Waves waves(*played);
    for (Waves::Step step; waves.Next(step);) {
        t += step.wait;
        const int kind = static_cast<int>(step.type);
        if (step.sends && kind >= 0 && kind < kKinds) sent[static_cast<std::size_t>(kind)].push_back(t);
    }
    const float lastSent = t;

    // Every effect lasts a short while after what raised it: at most as many are in
    // play as things can raise them within that while.
    const float sparkLife = EffectLife(pools_[HUMAN_HIT].source);
    const float hitLife = EffectLife(pools_[ENEMY_HIT].source);
    const float explosionLife = EffectLife(pools_[EXPLOSION].source);
    std::size_t sparks = 0, hits = 0, explosions = 0, coins = 0;
    auto gunner = [&](const Shootable::Gunfire& g) {
        switch (g.kind) {
            case Bullet::Bulletype::HUMAN_BULLET: sparks += g.Within(sparkLife); break;
            case Bullet::Bulletype::ENEMY_BULLET: hits += g.Within(hitLife); break;
            case Bullet::Bulletype::HUMAN_ROCKET:
            case Bullet::Bulletype::ENEMY_ROCKET: explosions += g.Within(explosionLife); break;
        }
    };
    // An enemy's life ends in one explosion, shot down or blown up at the wall, and
    // coins stay until they are picked up or vanish: the level's every kill counts.
    std::size_t lives = 0;
    auto life = [&](const Entity& e) {
        ++lives;
        ++explosions;
        coins += static_cast<std::size_t>(std::max(CoinsOf(e), 0));
    };

    // The scene's own gunners, the player's and the helper, as their upgrades make them.
    for (Shootable* g : world.FindBehaviours<Shootable>()) gunner(g->ReserveBullets(reach));
    // The missile rain's rockets and the grenade explode too.
    explosions += std::max(humanRocketGroup3.size(), humanRocketGroup5.size()) + 1;

    for (int kind = 0; kind < kKinds; ++kind) {
        const std::vector<float>& times = sent[static_cast<std::size_t>(kind)];
        if (times.empty()) continue;
        hw::EntityPool& pool = pools_[static_cast<std::size_t>(FIRST_ENEMY + kind)].pool;
        // No enemy leaves on its own: all that the level sends may be in play at once.
        pool.Reserve(times.size());
        const std::vector<Entity*>& spares = pool.Spares();
        for (std::size_t i = 0; i < spares.size(); ++i) {
            Entity* e = spares[i];
            life(*e);
            if (auto* g = e->GetBehaviour<Shootable>()) gunner(g->ReserveBullets(reach));
            auto* ship = e->GetBehaviour<EnemyShip>();
            if (!ship) continue;
            // The k-th ship handed out (the spares go out from the back) is needed
            // only when k ships are in play, so it carries the k-th life the level
            // gives the kind or a later one, and its mini enemies stay after it: it
            // holds what those lives drop while the level is still sending enemies.
            const std::size_t k = spares.size() - 1 - i;
            std::size_t minis = 0;
            for (std::size_t j = k; j < times.size(); ++j) minis += ship->DropsUntil(times[j], lastSent);
            ship->ReserveMiniEnemies(minis);
            // The first ship holds as many as every life drops: the level's own count.
            for (Entity* m : ship->MiniEnemies().Spares()) {
                Shootable::Gunfire g;
                if (auto* s = m->GetBehaviour<Shootable>()) g = s->ReserveBullets(reach);
                if (k != 0) continue;
                life(*m);
                gunner(g);
            }
        }
    }
    pools_[HUMAN_HIT].pool.Reserve(sparks);
    pools_[ENEMY_HIT].pool.Reserve(hits);
    pools_[EXPLOSION].pool.Reserve(explosions);
    pools_[COIN].pool.Reserve(coins);
    const std::vector<Entity*>& spareCoins = pools_[COIN].pool.Spares();
    if (auto* coin = spareCoins.empty() ? nullptr : spareCoins.front()->GetBehaviour<SingleCoin>())
        coin->ReadyRoutines(coins);
    // Every enemy listens for a lost battle while it is in play.
    Hub(GetWorld()).OnLoseLevel.Reserve(Hub(GetWorld()).OnLoseLevel.SubscriberCount() + lives);
}

}  // namespace game
