// Level 8 of the real battle scene, the first carrier ship, played to a
// victory by a test gunner with the helper unlocked: the ship's mini enemies
// are dropped, killed and counted before the level is won.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/data/Json.h"
#include "engine/scene/Registry.h"
#include "game/battle/GameController.h"
#include "game/combat/Helper.h"
#include "game/combat/Shootable.h"
#include "game/enemies/EnemyBody.h"
#include "game/enemies/EnemyBoom.h"
#include "game/enemies/EnemyShip.h"
#include "game/enemies/MiniEnemy.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

// Stands where the player's gunner does and shoots, with a lead for targets on
// the move, at the enemy closest to the wall. It leaves a carrier alone until
// the carrier has dropped its first mini enemies, so that the level has some.
class CarrierLevelGunner : public Shootable {
  public:
    void OnFirstFrame() override {
        Shootable::OnFirstFrame();
        BulletsPool()->SetName("Level 8 gunner bullet pool");
    }
    void OnFrame() override {
        const float dt = DeltaTime();
        const Vec3 from = spawnBulletPoint->GetTransform().Position();
        Entity* best = nullptr;
        Vec3 bestAt{};
        for (Entity* e : Targets()) {
            const Vec3 p = e->GetTransform().Position();
            Vec3 v{};
            if (auto it = last_.find(e); it != last_.end() && dt > 0)
                v = (p - it->second) * (1 / dt);
            last_[e] = p;
            if (p.x > 4.8f || p.x < -3.4f) continue;
            if (Entity* root = e->Parent())
                if (auto* ship = root->GetBehaviour<EnemyShip>();
                    ship && ship->MiniEnemiesList().empty())
                    continue;
            if (!best || p.x < bestAt.x) {
                best = e;
                // Where the target will be when a bullet gets there.
                Vec3 aim = p;
                for (int i = 0; i < 3; ++i) {
                    const Vec3 d = aim - from;
                    aim = p + v * (std::sqrt(d.x * d.x + d.y * d.y) / kBulletSpeed);
                }
                bestAt = aim;
            }
        }
        if (!best || Now() < nextFire) return;
        const Vec3 d = bestAt - from;
        spawnBulletPoint->GetTransform().SetRotation(std::atan2(d.y, d.x) * kRadToDeg);
        Shoot();
        nextFire = Now() + fireRate;
    }

  private:
    static constexpr float kBulletSpeed = 12;  // templates/bullet_human.json
    // Whatever takes hits now: enemy bodies, and bombers, which are their own body.
    std::vector<Entity*> Targets() {
        std::vector<Entity*> out;
        for (EnemyBody* b : GetWorld().FindBehaviours<EnemyBody>())
            if (b->GetEntity().ActiveInHierarchy() && !b->IsDead()) out.push_back(&b->GetEntity());
        for (EnemyBoom* b : GetWorld().FindBehaviours<EnemyBoom>())
            if (b->GetEntity().ActiveInHierarchy() && !b->IsDead()) out.push_back(&b->GetEntity());
        return out;
    }
    std::unordered_map<Entity*, Vec3> last_;
};

// The game's own battle scene, with the test gunner added before the controller.
std::string GamePlayWithGunner() {
    std::ifstream in(std::string(HW_SOURCE_ASSETS) + "/scenes/GamePlay.json");
    std::stringstream text;
    text << in.rdbuf();
    hw::Json scene = hw::Json::parse(text.str());
    hw::Json gunner = hw::Json::parse(R"({ "name": "Level 8 Gunner", "position": [-3.9, 1.2],
      "behaviours": { "CarrierLevelGunner": { "bulletTemplate": "templates/bullet_human.json",
                                              "spawnBulletPoint": "Muzzle", "fireRate": 0.15 } },
      "children": [ { "name": "Muzzle", "position": [0.5, 0] } ] })");
    hw::Json& entities = scene["entities"];
    entities.insert(entities.end() - 1, gunner);
    return scene.dump(2);
}

TEST(Level8Test, TheFirstCarrierShipsMiniEnemiesAreKilledAndCountedBeforeTheWin) {
    static bool registered = false;
    hw::test::GameWorld g;
    if (!registered) {
        hw::Registry::Global().AddBehaviour<CarrierLevelGunner>("CarrierLevelGunner");
        registered = true;
    }
    g.WriteAsset("scenes/GamePlay.json", GamePlayWithGunner());
    g.prefs.SetInt("Level", 8);
    g.prefs.SetInt("HelperUpgradeUnlock", 1);
    ASSERT_TRUE(g.Load("GamePlay"));
    GameController* gc = g.world().Get<GameController>();
    ASSERT_NE(gc, nullptr);
    ASSERT_EQ(gc->LevelCount(), 15);

    // Until the win, watch that it never comes with a mini enemy still alive.
    bool miniAliveAtWin = false;
    auto minis = [&]() -> const std::vector<Entity*>* {
        const auto& ships = gc->PoolList(EnemyType::SHIP);
        if (ships.empty()) return nullptr;
        return &ships[0]->GetBehaviour<EnemyShip>()->MiniEnemiesList();
    };
    ASSERT_TRUE(g.RunUntil(
        [&] {
            if (!gc->Win()) return false;
            if (const auto* list = minis())
                for (Entity* m : *list) miniAliveAtWin = miniAliveAtWin || m->ActiveInHierarchy();
            return true;
        },
        150))
        << gc->TotalEnemiesDead() << " dead of " << gc->TotalEnemies() << ", wall " << gc->WallHP();

    EXPECT_GT(gc->WallHP(), 0);
    EXPECT_EQ(g.prefs.GetInt("Level", 0), 9);
    EXPECT_FALSE(miniAliveAtWin);
    // One carrier, taken once from its pool, shot down after it dropped.
    ASSERT_EQ(gc->PoolList(EnemyType::SHIP).size(), 1u);
    Entity* ship = gc->PoolList(EnemyType::SHIP)[0];
    EXPECT_FALSE(ship->ActiveInHierarchy());
    const auto* dropped = minis();
    ASSERT_NE(dropped, nullptr);
    ASSERT_FALSE(dropped->empty());
    for (Entity* m : *dropped) EXPECT_FALSE(m->ActiveInHierarchy());
    // The 17 enemies of the level table, and every mini enemy activation on top.
    const int drops = gc->TotalEnemies() - 17;
    EXPECT_GE(drops, static_cast<int>(dropped->size()));
    EXPECT_EQ(gc->TotalEnemiesDead(), gc->TotalEnemies());
    EXPECT_FALSE(gc->IsSpawningEnemies());
    // The helper was unlocked and took part.
    Entity* helper = g.Find("Helper");
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->ActiveSelf());
    EXPECT_FALSE(helper->GetBehaviour<Helper>()->BulletsList().empty());
}

}  // namespace
}  // namespace game
