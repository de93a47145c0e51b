// The battle HUD: labels, attack buttons with their locks and cool-downs,
// medal notices, tutorials and unlocks, the end-of-battle boards and what
// leaving stores. Buttons are pressed through the pointer, as a player does.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "game/ads/ads.h"
#include "game/battle/GameController.h"
#include "game/replay/SavedProgress.h"
#include "game/screens/UIManager.h"
#include "tests/game/combat/PlayerSide.h"
#include "tests/support/GameWorld.h"

namespace game {
namespace {

constexpr float kFrame = hw::test::GameWorld::kFrame;

struct Hud {
    // The test battle stands in for "GamePlay", so that a restart reloads it,
    // and an empty menu for "Menu".
    bool Start(int level, std::vector<std::string> levels = {}) {
        g.prefs.SetInt("Level", level);
        g.WriteAsset("scenes/GamePlay.json", game::testing::PlayerSideScene("", std::move(levels)));
        g.WriteAsset("scenes/Menu.json", R"({ "entities": [ { "name": "Empty menu" } ] })");
        if (!g.Load("GamePlay")) return false;
        g.Step();
        return Refs();
    }
    bool Refs() {
        ui = g.world().Get<UIManager>();
        gc = g.world().Get<GameController>();
        return ui && gc;
    }
    bool Shown(const char* path) {
        Entity* e = g.Find(path);
        return e && e->ActiveInHierarchy();
    }
    std::string Text(const char* path) { return g.Find(path)->GetComponent<hw::Label>()->Text(); }
    std::string Picture(const char* path) {
        hw::Sprite* s = g.Find(path)->GetComponent<hw::Image>()->GetSprite();
        return s ? s->Path() : "";
    }
    // Seconds from a press of the button until it is ready again.
    float CoolDownOf(const char* button, bool (UIManager::*cooling)() const) {
        g.Click(button);
        if (!(ui->*cooling)()) return 0;
        const float pressed = g.Now() - kFrame;
        g.RunUntil([&] { return !(ui->*cooling)(); }, 20);
        return g.Now() - pressed;
    }

    hw::test::GameWorld g;
    UIManager* ui = nullptr;
    GameController* gc = nullptr;
};

class UIManagerTest : public ::testing::Test, public Hud {};

TEST_F(UIManagerTest, LabelsShowNumberTextsAndTheStageNoticeFadesAway) {
    ASSERT_TRUE(Start(4));
    ui->UpdateCoin(12.5f);
    ui->UpdateScore(250);
    ui->UpdateWallHP(-3);
    EXPECT_EQ(Text("HUD/CoinText"), "12.5");
    EXPECT_EQ(Text("HUD/ScoreText"), "SCORE\n250");
    EXPECT_EQ(Text("HUD/WallHPText"), "-3");
    // The battle started at level 4 in the first frame.
    EXPECT_TRUE(Shown("HUD/StageText"));
    EXPECT_EQ(Text("HUD/StageText"), "Stage 4");
    g.RunFor(3);
    EXPECT_FALSE(Shown("HUD/StageText"));
    ui->StageNotify(12);
    EXPECT_TRUE(Shown("HUD/StageText"));
    EXPECT_EQ(Text("HUD/StageText"), "Stage 12");
}

TEST_F(UIManagerTest, CoolDownsLastTheBaseTimeLessTheUpgradeReduction) {
    struct Case {
        int upgrade;
        float missile, grenade;  // reductions in seconds
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 1.5f}, {2, 2, 1.5f},
                          {3, 2, 3}, {4, 3, 4.5f}, {6, 4, 4.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upgrade);
        Hud t;
        t.g.prefs.SetInt("MissileUpgradeUnlock", 1);
        t.g.prefs.SetInt("GrenadeUpgradeUnlock", 1);
        t.g.prefs.SetInt("MissileUpgrade", c.upgrade);
        t.g.prefs.SetInt("GrenadeUpgrade", c.upgrade);
        ASSERT_TRUE(t.Start(4));
        const float missileBase = t.ui->MissileTimeCoolDown() + c.missile;
        const float grenadeBase = t.ui->GrenadeTimeCoolDown() + c.grenade;
        EXPECT_GT(missileBase, 4.0f) << "the scene's base must outlast every reduction";
        EXPECT_GT(grenadeBase, 4.5f);
        EXPECT_NEAR(t.CoolDownOf("HUD/MissileBtn", &UIManager::MissileCoolingDown),
                    missileBase - c.missile, kFrame);
        EXPECT_NEAR(t.CoolDownOf("HUD/GrenadeBtn", &UIManager::GrenadeCoolingDown),
                    grenadeBase - c.grenade, kFrame);
        EXPECT_FALSE(t.Shown("HUD/MissileBtn/CoolDown"));
        EXPECT_FALSE(t.Shown("HUD/GrenadeBtn/CoolDown"));
    }
}

TEST_F(UIManagerTest, APressWhileCoolingDoesNothingAndTheFirstAfterWorks) {
    g.prefs.SetInt("MissileUpgradeUnlock", 1);
    ASSERT_TRUE(Start(4));
    g.Click("HUD/MissileBtn");
    const int afterOne = gc->MissilesUsed();
    EXPECT_EQ(afterOne, 9) << "three rockets of step 3";
    g.RunFor(1);
    g.Click("HUD/MissileBtn");
    EXPECT_EQ(gc->MissilesUsed(), afterOne);
    g.RunUntil([&] { return !ui->MissileCoolingDown(); }, 20);
    g.Click("HUD/MissileBtn");
    EXPECT_EQ(gc->MissilesUsed(), afterOne + 9);
}

TEST_F(UIManagerTest, PauseFreezesTheCoolDownAndResumeGoesOn) {
    g.prefs.SetInt("GrenadeUpgradeUnlock", 1);
    ASSERT_TRUE(Start(4));
    auto* overlay = g.Find("HUD/GrenadeBtn/CoolDown")->GetComponent<hw::Image>();
    const float base = ui->GrenadeTimeCoolDown();
    g.Click("HUD/GrenadeBtn");
    const float pressed = g.Now() - kFrame;
    g.RunFor(base / 2);
    const float half = overlay->FillAmount();
    EXPECT_NEAR(half, 0.5f, 0.02f);
    g.Click("HUD/PauseBtn");
    EXPECT_TRUE(Shown("HUD/PauseBoard"));
    EXPECT_TRUE(Shown("HUD/Fade"));
    const float pausedAt = g.Now();
    g.RunFor(5);
    EXPECT_FLOAT_EQ(g.Now(), pausedAt) << "game time stands still";
    EXPECT_NEAR(overlay->FillAmount(), half, 0.02f);
    g.Click("HUD/PauseBoard/Resume");
    EXPECT_FALSE(Shown("HUD/PauseBoard"));
    EXPECT_FALSE(Shown("HUD/Fade"));
    g.RunUntil([&] { return !ui->GrenadeCoolingDown(); }, 20);
    EXPECT_NEAR(g.Now() - pressed, base, 3 * kFrame);
}

TEST_F(UIManagerTest, LockedButtonsIgnorePresses) {
    ASSERT_TRUE(Start(4));
    EXPECT_EQ(Picture("HUD/MissileBtn"), "sprites/ui_missile_locked.svg");
    EXPECT_EQ(Picture("HUD/GrenadeBtn"), "sprites/ui_grenade_locked.svg");
    g.Click("HUD/MissileBtn");
    g.Click("HUD/GrenadeBtn");
    EXPECT_FALSE(ui->MissileCoolingDown());
    EXPECT_FALSE(ui->GrenadeCoolingDown());
    EXPECT_FALSE(Shown("HUD/MissileBtn/CoolDown"));
    EXPECT_EQ(gc->MissilesUsed(), 0);
    EXPECT_FALSE(gc->grenade->ActiveSelf());
}

TEST_F(UIManagerTest, TheTenthGrenadeAwardsItsMedalAndTheEleventhDoesNot) {
    struct Case {
        int usedBefore;
        bool medal;
    };
    // A damaged tally at the largest int stays there: no overflow to a negative count.
    for (const Case c : {Case{9, true}, Case{10, false}, Case{3, false}, Case{INT_MAX, false}}) {
        SCOPED_TRACE(c.usedBefore);
        Hud t;
        t.g.prefs.SetInt("GrenadeUpgradeUnlock", 1);
        t.g.prefs.SetInt("GrenadeUsed", c.usedBefore);
        ASSERT_TRUE(t.Start(4));
        t.g.Click("HUD/GrenadeBtn");
        EXPECT_TRUE(t.gc->grenade->ActiveSelf()) << "the button throws the grenade";
        EXPECT_EQ(t.Shown("HUD/Medals/Medal8"), c.medal);
        EXPECT_EQ(t.g.prefs.GetInt("Launch 10 grenades", -1), c.medal ? 1 : -1);
    }
}

TEST_F(UIManagerTest, TwoMedalsWithinTheirTimeAreHiddenTogether) {
    ASSERT_TRUE(Start(4));
    ui->GetMedal(1);
    const float first = g.Now();
    g.RunFor(1);
    ui->GetMedal(3);
    g.RunUntil([&] { return g.Now() - first >= 2.5f - 1.5f * kFrame; });
    EXPECT_TRUE(Shown("HUD/Medals/Medal1"));
    EXPECT_TRUE(Shown("HUD/Medals/Medal3"));
    g.Step();
    EXPECT_FALSE(Shown("HUD/Medals/Medal1"));
    EXPECT_FALSE(Shown("HUD/Medals/Medal3")) << "the first notice's hiding takes the second along";
    ui->GetMedal(-1);
    ui->GetMedal(10);  // outside the board: nothing to show
}

// The board's buttons store nothing but the way to the shop: a won battle saved what it
// earned when it was won (the controller's own tests hold that), and a lost one keeps none.
TEST_F(UIManagerTest, BoardsComeASecondLateAndLeavingStoresOnlyTheWayToTheShop) {
    struct Case {
        const char* name;
        int outcome;  // 1 won, 0 lost, 2 the last level won
        const char* board;
        const char* title;
        const char* button;
        int goToShop;
    };
    const Case cases[] = {
        {"won, to the menu", 1, "HUD/ResultBoard", "VICTORY", "HUD/ResultBoard/Menu", 0},
        {"lost, to the shop", 0, "HUD/ResultBoard", "DEFEAT", "HUD/ResultBoard/Shop", 1},
        {"last level, to the menu", 2, "HUD/FinalBoard", nullptr, "HUD/FinalBoard/Menu", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud t;
        t.g.prefs.SetFloat("Coin", 40);
        t.g.prefs.SetInt("GrenadeUsed", 2);
        ASSERT_TRUE(t.Start(4));
        t.gc->SetCurrentCoin(123);
        t.gc->SetCoinsReached(456);
        t.gc->SetEnemiesDead(78);
        t.gc->SetMissilesUsed(9);
        t.ui->UpdateScore(1450);
        const int counted = ads::GameoverCounter(t.g.world());
        if (c.outcome == 2)
            t.ui->PrepareShowFinalNotify();
        else
            t.ui->PrepareShowEndGameNotify(c.outcome == 1);
        t.g.RunFor(1 - 2 * kFrame);
        EXPECT_FALSE(t.Shown(c.board));
        t.g.RunFor(3 * kFrame);
        ASSERT_TRUE(t.Shown(c.board));
        if (c.title) {
            EXPECT_TRUE(t.Shown("HUD/Fade"));
            EXPECT_EQ(t.Text("HUD/ResultBoard/Title"), c.title);
            EXPECT_EQ(t.Text("HUD/ResultBoard/Score"), "SCORE\n1450");
            EXPECT_EQ(ads::GameoverCounter(t.g.world()), counted + 1);
        } else {
            EXPECT_FALSE(t.Shown("HUD/Fade"));
            EXPECT_FALSE(t.Shown("HUD/ResultBoard"));
            EXPECT_EQ(ads::GameoverCounter(t.g.world()), counted);
        }
        std::vector<ReplaySavedValue> before = SnapshotProgress(t.g.prefs, UpgradeTable::Of(t.g.world()));
        t.g.Click(c.button);
        t.g.Step();
        EXPECT_EQ(t.g.world().SceneName(), "Menu");
        EXPECT_EQ(t.g.prefs.GetInt("GoToShop", -1), c.goToShop);
        std::vector<ReplaySavedValue> after = SnapshotProgress(t.g.prefs, UpgradeTable::Of(t.g.world()));
        auto shopRequest = [](const ReplaySavedValue& v) { return v.key == "GoToShop"; };
        std::erase_if(before, shopRequest);
        std::erase_if(after, shopRequest);
        EXPECT_EQ(after, before);
        EXPECT_FLOAT_EQ(t.g.prefs.GetFloat("Coin", -1), 40);
        EXPECT_FLOAT_EQ(t.g.prefs.GetFloat("CoinsReached", -1), -1);
        EXPECT_EQ(t.g.prefs.GetInt("EnemiesDead", -1), -1);
    }
}

// Going to the background pauses a battle being played, and nothing else: once the battle is
// decided (the last level won, a level won or lost) no pause board, dimming or banner opens
// over its end board, nor in the second before it comes.
TEST_F(UIManagerTest, GoingToTheBackgroundPausesOnlyABattleBeingPlayed) {
    struct Case {
        const char* name;
        int level;   // of five; the fifth is the last
        int outcome;  // -1 still playing, 0 lost, 1 won, 2 the last level won
        const char* board;
    };
    const Case cases[] = {
        {"playing", 4, -1, nullptr},
        {"the last level won", 5, 2, "HUD/FinalBoard"},
        {"a level won", 4, 1, "HUD/ResultBoard"},
        {"a level lost", 4, 0, "HUD/ResultBoard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud t;
        hw::ads::AdNetwork& net = t.g.InstallAds({});
        std::vector<std::string> levels(5, testing::LevelJson({{"NORMAL_ON_GROUND", 600, 1, 0}}));
        levels[static_cast<std::size_t>(c.level - 1)] =
            testing::LevelJson({{"NORMAL_ON_GROUND", 0, 1, 0}});
        ASSERT_TRUE(t.Start(c.level, levels));
        ASSERT_TRUE(t.g.RunUntil([&] { return !t.gc->IsSpawningEnemies(); }, 1));
        if (c.outcome == 0) Hub(t.g.world()).HumanIsAttacked(t.gc->WallHP());
        if (c.outcome >= 1) t.gc->CheckTotalEnemies();  // the one enemy of the level dies
        for (int moment = 0; moment < 2; ++moment) {
            SCOPED_TRACE(moment == 0 ? "at once" : "with the end board up");
            if (moment == 1) {
                if (!c.board) break;
                ASSERT_TRUE(t.g.RunUntil([&] { return t.Shown(c.board); }, 2));
            }
            const bool fadeBefore = t.Shown("HUD/Fade");
            const std::size_t bannersBefore = net.VisibleBanners().size();
            t.g.world().GoToBackground();
            t.g.Step();
            if (c.outcome == -1) {
                EXPECT_TRUE(t.Shown("HUD/PauseBoard"));
                EXPECT_TRUE(t.Shown("HUD/Fade"));
                EXPECT_EQ(t.g.world().Clock().TimeScale(), 0);
                continue;
            }
            EXPECT_FALSE(t.Shown("HUD/PauseBoard"));
            EXPECT_EQ(t.Shown("HUD/Fade"), fadeBefore);
            EXPECT_EQ(net.VisibleBanners().size(), bannersBefore);
            EXPECT_EQ(t.g.world().Clock().TimeScale(), 1);
        }
    }
}

// Back from a background the player never left, the battle goes on only where that background
// was what paused it: a pause the player chose, or one opened before, stays for the player.
TEST_F(UIManagerTest, ComingBackToTheForegroundEndsOnlyThePauseTheBackgroundMade) {
    struct Case {
        const char* name;
        bool playerPaused;      // the player pressed pause before the background
        bool playerResumed;     // and resumed while it was away (then pressed pause again)
        bool twice;             // a second background came while the first held the battle
        bool runsAfter;
    };
    const Case cases[] = {
        {"the background paused it", false, false, false, true},
        {"the player had paused it", true, false, false, false},
        {"a second background over the first", false, false, true, true},
        {"the player paused it again meanwhile", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud t;
        ASSERT_TRUE(t.Start(4));
        t.g.RunFor(0.5f);
        if (c.playerPaused) t.g.Click("HUD/PauseBtn");
        t.g.world().GoToBackground();
        t.g.Step();
        ASSERT_TRUE(t.Shown("HUD/PauseBoard"));
        if (c.twice) {
            t.g.world().GoToBackground();
            t.g.Step();
        }
        if (c.playerResumed) {
            t.g.Click("HUD/PauseBoard/Resume");
            t.g.Click("HUD/PauseBtn");
        }
        t.g.world().ComeToForeground();
        t.g.Step();
        const float before = t.g.Now();
        t.g.RunFor(0.5f);
        EXPECT_EQ(t.Shown("HUD/PauseBoard"), !c.runsAfter);
        EXPECT_EQ(t.Shown("HUD/Fade"), !c.runsAfter);
        EXPECT_EQ(t.g.Now() > before, c.runsAfter) << "game time";
        // Only once: a later return from the background leaves the player's pause alone.
        if (c.runsAfter) {
            t.g.Click("HUD/PauseBtn");
            t.g.world().ComeToForeground();
            t.g.Step();
            EXPECT_TRUE(t.Shown("HUD/PauseBoard"));
        }
    }
}

// CONTINUE and PLAY AGAIN after a win find the battle's earnings saved already and store
// nothing more, then open the next battle; a restart from the pause board before the win
// drops them.
TEST_F(UIManagerTest, RestartAfterAWinStoresTheBattleAndBeforeItDropsIt) {
    struct Case {
        const char* name;
        int level;  // of five
        bool win;
        const char* board;
        const char* button;
        int nextLevel;
    };
    const Case cases[] = {
        {"won, continue", 4, true, "HUD/ResultBoard", "HUD/ResultBoard/Continue", 5},
        {"last level won, play again", 5, true, "HUD/FinalBoard", "HUD/FinalBoard/Again", 5},
        {"paused before the win, restart", 4, false, "HUD/PauseBoard", "HUD/PauseBoard/Restart",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud t;
        std::vector<std::string> levels(5, testing::LevelJson({{"NORMAL_ON_GROUND", 600, 1, 0}}));
        levels[static_cast<std::size_t>(c.level - 1)] =
            testing::LevelJson({{"NORMAL_ON_GROUND", 0, 1, 0}});
        t.g.prefs.SetFloat("Coin", 40);
        t.g.prefs.SetInt("GrenadeUsed", 2);
        ASSERT_TRUE(t.Start(c.level, levels));
        ASSERT_TRUE(t.g.RunUntil([&] { return !t.gc->IsSpawningEnemies(); }, 1));
        t.gc->SetCurrentCoin(300);
        t.gc->SetCoinsReached(456);
        t.gc->SetEnemiesDead(78);
        t.gc->SetMissilesUsed(9);
        if (c.win)
            t.gc->CheckTotalEnemies();  // the one enemy of the level dies
        else
            t.g.Click("HUD/PauseBtn");
        ASSERT_TRUE(t.g.RunUntil([&] { return t.Shown(c.board); }, 2));
        const std::vector<ReplaySavedValue> onTheBoard = SnapshotProgress(t.g.prefs, UpgradeTable::Of(t.g.world()));
        t.g.Click(c.button);
        t.g.Step();
        EXPECT_EQ(SnapshotProgress(t.g.prefs, UpgradeTable::Of(t.g.world())), onTheBoard);
        ASSERT_TRUE(t.Refs());
        EXPECT_EQ(t.g.world().SceneName(), "GamePlay");
        EXPECT_EQ(t.gc->CurrentLevel(), c.nextLevel);
        EXPECT_FLOAT_EQ(t.g.world().Clock().TimeScale(), 1);
        EXPECT_FALSE(t.ui->WinGame());
        // A won battle's kill counts one more: the last enemy's.
        const int kills = c.win ? 79 : -1;
        EXPECT_FLOAT_EQ(t.gc->CurrentCoin(), c.win ? 300 : 40);
        EXPECT_FLOAT_EQ(t.g.prefs.GetFloat("Coin", -1), c.win ? 300 : 40);
        EXPECT_FLOAT_EQ(t.g.prefs.GetFloat("CoinsReached", -1), c.win ? 456 : -1);
        EXPECT_EQ(t.g.prefs.GetInt("EnemiesDead", -1), kills);
        EXPECT_EQ(t.g.prefs.GetInt("MissilesUsed", -1), c.win ? 9 : -1);
        EXPECT_EQ(t.g.prefs.GetInt("GrenadeUsed", -1), 2);
    }
}

TEST_F(UIManagerTest, TheFirstTutorialHasTwoPagesAndTheLastButtonStartsTheLevel) {
    ASSERT_TRUE(Start(1));
    EXPECT_TRUE(Shown("HUD/Fade"));
    EXPECT_TRUE(Shown("HUD/Tutorials/Tut0"));
    EXPECT_FALSE(gc->IsSpawningEnemies());
    g.PressAt({1, 0});  // the dimming keeps the field from firing
    g.Step();
    g.Release();
    EXPECT_TRUE(gc->PoolList(EnemyType::NORMAL_ON_GROUND).empty());
    g.Click("HUD/Tutorials/Tut0/Button");
    EXPECT_FALSE(Shown("HUD/Tutorials/Tut0"));
    EXPECT_TRUE(Shown("HUD/Tutorials/Tut1"));
    EXPECT_FALSE(gc->IsSpawningEnemies());
    EXPECT_FALSE(Shown("HUD/StageText"));
    g.Click("HUD/Tutorials/Tut1/Button");
    EXPECT_FALSE(Shown("HUD/Tutorials/Tut1"));
    EXPECT_FALSE(Shown("HUD/Fade"));
    EXPECT_TRUE(Shown("HUD/StageText"));
    EXPECT_EQ(Text("HUD/StageText"), "Stage 1");
    EXPECT_TRUE(gc->IsSpawningEnemies());
}

TEST_F(UIManagerTest, TutorialsOfLevelsThreeSixAndTenUnlockTheirFeature) {
    struct Case {
        int level;
        const char* page;
        const char* key;  // nullptr: no unlock
        const char* button;
        const char* picture;
    };
    const Case cases[] = {
        {2, "HUD/Tutorials/Tut2", nullptr, nullptr, nullptr},
        {3, "HUD/Tutorials/Tut3", "MissileUpgradeUnlock", "HUD/MissileBtn",
         "sprites/ui_missile.svg"},
        {6, "HUD/Tutorials/Tut4", "HelperUpgradeUnlock", nullptr, nullptr},
        {10, "HUD/Tutorials/Tut5", "GrenadeUpgradeUnlock", "HUD/GrenadeBtn",
         "sprites/ui_grenade.svg"},
    };
    const char* keys[] = {"MissileUpgradeUnlock", "HelperUpgradeUnlock", "GrenadeUpgradeUnlock"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Hud t;
        ASSERT_TRUE(t.Start(c.level));
        EXPECT_TRUE(t.Shown(c.page));
        EXPECT_TRUE(t.Shown("HUD/Fade"));
        for (const char* k : keys)
            EXPECT_EQ(t.g.prefs.GetInt(k, -1), c.key && std::string(k) == c.key ? 1 : -1) << k;
        if (c.button) {
            EXPECT_EQ(t.Picture(c.button), c.picture);
        }
        EXPECT_EQ(t.Shown("Helper"), c.level == 6);
    }
}

TEST_F(UIManagerTest, TutorialTextsSpeakOfWhatThePlayerPressesWith) {
    struct Case {
        int level;
        const char* text;
        const char* touch;  // the file's text, for a touch screen
        const char* mouse;
    };
    const Case cases[] = {
        {1, "HUD/Tutorials/Tut0/Text", "Touch the field to aim and fire.\nKeep your finger down",
         "Click the field to aim and fire.\nHold the click to keep"},
        {3, "HUD/Tutorials/Tut3/Text", "Tap the rocket button", "Click the rocket button"},
        {10, "HUD/Tutorials/Tut5/Text", "Tap the grenade button", "Click the grenade button"},
    };
    auto shows = [](Hud& t, const char* path, const char* words) {
        return t.Text(path).find(words) != std::string::npos;
    };
    for (const Case& c : cases) {
        for (const hw::PointerKind host : {hw::PointerKind::Mouse, hw::PointerKind::Touch}) {
            SCOPED_TRACE(std::to_string(c.level) +
                         (host == hw::PointerKind::Touch ? " touch" : " mouse"));
            Hud t;
            hw::Input& in = *t.g.world().Get<hw::Input>();
            in.SetKind(host);
            ASSERT_TRUE(t.Start(c.level));
            ASSERT_TRUE(t.Shown(c.text));
            EXPECT_TRUE(shows(t, c.text, host == hw::PointerKind::Touch ? c.touch : c.mouse))
                << t.Text(c.text);
            // The player picks up the other device while the page is open.
            if (host == hw::PointerKind::Touch)
                in.MouseDown({400, 10});
            else
                in.FingerDown(77, {400, 10});
            t.g.Step();
            EXPECT_TRUE(shows(t, c.text, host == hw::PointerKind::Touch ? c.mouse : c.touch))
                << t.Text(c.text);
        }
    }
    // The second page of the first tutorial too, shown after a touch on the first one's button.
    Hud t;
    ASSERT_TRUE(t.Start(1));
    const hw::Rect next =
        t.g.Find("HUD/Tutorials/Tut0/Button")->GetComponent<hw::UiRect>()->ScreenRect();
    hw::Input& in = *t.g.world().Get<hw::Input>();
    in.FingerDown(5, {next.x + next.w / 2, next.y + next.h / 2});
    in.FingerUp(5, {next.x + next.w / 2, next.y + next.h / 2});
    t.g.Step();
    ASSERT_TRUE(t.Shown("HUD/Tutorials/Tut1"));
    EXPECT_TRUE(shows(t, "HUD/Tutorials/Tut1/Text", "Touch them before they vanish"))
        << t.Text("HUD/Tutorials/Tut1/Text");
}

}  // namespace
}  // namespace game
