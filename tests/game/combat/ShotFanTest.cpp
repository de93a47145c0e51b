// The shot fan and the bullet pool of every gunner.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Registry.h"
#include "game/combat/Shootable.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

class FanGunner : public Shootable {
  public:
    using Shootable::Shoot;
    void SetFan(int n, float offset) {
        bulletNumberPerShoot = n;
        bulletAngleOffset = offset;
    }
};

class ShotFanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) hw::Registry::Global().AddBehaviour<FanGunner>("FanGunner");
        registered = true;
        g.WriteAsset("scenes/Fan.json", R"({ "entities": [
  { "name": "Gunner", "position": [-2, 1],
    "behaviours": { "FanGunner": { "bulletTemplate": "templates/bullet_human.json",
                                   "spawnBulletPoint": "Muzzle" } },
    "children": [ { "name": "Muzzle", "position": [0.5, 0.25], "rotation": 30 } ] }
] })");
        ASSERT_TRUE(g.Load("Fan"));
        gunner = g.Find("Gunner")->GetBehaviour<FanGunner>();
        ASSERT_NE(gunner, nullptr);
        g.Step();  // the first frame makes the pool
    }
    std::vector<float> Angles(std::size_t from = 0) const {
        std::vector<float> out;
        for (std::size_t i = from; i < gunner->BulletsList().size(); ++i)
            out.push_back(gunner->BulletsList()[i]->GetTransform().Rotation());
        return out;
    }
    hw::test::GameWorld g;
    FanGunner* gunner = nullptr;
};

void ExpectAngles(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-3) << "bullet " << i;
}

TEST_F(ShotFanTest, FansSymmetricallyAboutTheSpawnPointInOrder) {
    struct Case {
        int n;
        std::vector<float> angles;
    };
    const Case cases[] = {
        {-1, {}},
        {0, {}},
        {1, {30}},
        {2, {35, 25}},
        {3, {30, 40, 20}},
        {4, {35, 25, 45, 15}},
        {5, {30, 40, 20, 50, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const std::size_t before = gunner->BulletsList().size();
        gunner->SetFan(c.n, 10);
        gunner->Shoot();
        ExpectAngles(Angles(before), c.angles);
    }
}

TEST_F(ShotFanTest, OneBulletIgnoresTheOffsetAndStartsAtTheMuzzle) {
    gunner->SetFan(1, 25);
    gunner->Shoot();
    ExpectAngles(Angles(), {30});
    const Vec3 at = gunner->BulletsList()[0]->GetTransform().Position();
    EXPECT_NEAR(at.x, -1.5f, 1e-5);
    EXPECT_NEAR(at.y, 1.25f, 1e-5);
    // Bullets live outside the gunner, so that they never follow it.
    EXPECT_EQ(gunner->BulletsList()[0]->Parent(), gunner->BulletsPool());
    EXPECT_EQ(gunner->BulletsPool()->Parent(), nullptr);
}

TEST_F(ShotFanTest, ReusesTheEarliestFreeBulletsBeforeCloning) {
    gunner->SetFan(3, 10);
    gunner->Shoot();
    std::vector<Entity*> first = gunner->BulletsList();
    ASSERT_EQ(first.size(), 3u);

    // Every bullet in flight: the next shot adds clones.
    gunner->Shoot();
    ASSERT_EQ(gunner->BulletsList().size(), 6u);

    // Two come back; the next shot of three poses them first, in list order,
    // at the muzzle, then clones one more.
    first[2]->GetTransform().SetPosition({4, -2, 0});
    first[2]->SetActive(false);
    first[0]->SetActive(false);
    gunner->Shoot();
    const auto& list = gunner->BulletsList();
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0], first[0]);
    EXPECT_EQ(list[2], first[2]);
    EXPECT_TRUE(first[0]->ActiveSelf());
    EXPECT_TRUE(first[2]->ActiveSelf());
    EXPECT_NEAR(first[0]->GetTransform().Rotation(), 30, 1e-3);
    EXPECT_NEAR(first[2]->GetTransform().Rotation(), 40, 1e-3);
    EXPECT_NEAR(list[6]->GetTransform().Rotation(), 20, 1e-3);
    EXPECT_NEAR(first[2]->GetTransform().Position().x, -1.5f, 1e-5);
}

}  // namespace
}  // namespace game
