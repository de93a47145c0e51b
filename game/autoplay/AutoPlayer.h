// A computer player for headless runs and tuning: it plays through the same
// pointer input as a person (presses, moves and releases in reference pixels,
// buttons pressed by pointing at them), battle after battle, and reports how
// each battle ended.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "game/autoplay/HumanFinger.h"

namespace hw {
class Button;
class Entity;
class Input;
class World;
}  // namespace hw

namespace game {

class GameController;
class Player;
class SingleCoin;

// One finished battle. Score and coins are what the save holds once the battle
// has been left; wall is the hit points left; time is the battle's game time.
struct BattleReport {
    int battle = 0;
    int level = 0;
    bool victory = false;    // the battle was won: its last enemy fell before the wall
    bool abandoned = false;  // left from the pause board before it was decided
    float score = 0;
    float coins = 0;
    int wall = 0;
    float time = 0;
};

class AutoPlayer {
  public:
    // perfect sees every enemy, reacts in a frame and never misses; human plays with
    // a person's reaction, finger speed and aim (see HumanFinger).
    enum class Skill { Perfect, Human };
    struct Settings {
        Skill skill = Skill::Perfect;
        // Whether to spend coins in the shop between battles; the shopping itself
        // belongs to the menu's autoplay support.
        bool shop = true;
        // Seeds the small jitter of the aim, so that a seed replays the same run.
        uint64_t seed = 1;
        // A battle still running after this much game time is left from the pause board.
        float giveUpAfter = 1200;
        // Hands off the pointer: everything is decided as usual but nothing is pressed,
        // for a replay that puts back the presses it recorded.
        bool handsOff = false;
        // Only watches: reports the battles a person plays, presses nothing, buys nothing.
        bool watchOnly = false;
        // Takes the menu's rewarded video for its coins, once a visit, as a player short of
        // coins would: it waits a moment in the menu for the video to be offered and plays
        // on without it when the network has not answered by then. So a slow or empty
        // network changes the coins and so the run.
        bool takeVideos = false;
    };
    // How long the player waits in the menu for a rewarded video to be offered, in game time.
    static constexpr float kVideoWait = 2.0f;

    AutoPlayer(hw::World& world, hw::Input& input, Settings settings);

    // Each battle's report, as the battle ends.
    hw::Event<AutoPlayer, const BattleReport&> OnBattle;
    // Once per frame, before the world's frame; covering: a full-screen ad is showing.
    void Update(bool covering);
    // The last line of an autoplay run; it ends with the world's state hash.
    void PrintSummary(std::FILE* out, uint32_t stateHash) const;
    const std::vector<BattleReport>& Reports() const { return reports_; }

  private:
    enum class Step { Idle, Release, Press, Lift };
    struct Target {
        bool found = false;
        hw::Vec2 screen;
        int count = 0;
        const void* id = nullptr;  // which enemy it is, to stay on it
    };

    void NewScene();
    void PlayBattle();
    // Notes the battle's level and its end; true once its result board shows.
    bool WatchBattle(GameController& gc);
    void Down(hw::Vec2 at);
    void Move(hw::Vec2 at);
    void Up(hw::Vec2 at);
    // The human skill's part of a battle, after the tutorial and the board checks.
    void PlayBattleAsHuman(const Target& nearest, bool missile, bool grenade);
    // Keeps the finger on the current target, turning to next when that is gone.
    void FollowTarget(const void* id, hw::Vec2 screen, const Target& next);
    // Whether id (an enemy, or with coins also a coin) is still there to aim at, and where.
    bool TargetAlive(const void* id, bool coins, hw::Vec2& screen) const;
    void PlayMenu();
    // The menu's rewarded video, when takeVideos: true while it waits for the video or presses
    // its button, false once it is done with it for this visit.
    bool TakeVideo();
    // Points at the button's centre: lift any held press, press, release.
    bool ClickOp(const char* op, int boolArg = -1);
    hw::Button* FindButton(const char* op, int boolArg) const;
    void Hold(hw::Vec2 screen);
    void LetGo();
    Target NearestEnemy() const;
    bool CoinToCollect(hw::Vec2& screen, const SingleCoin** which = nullptr) const;
    bool OnScreen(hw::Vec2 s) const;
    bool OverButton(hw::Vec2 s) const;
    hw::Rect OnField(const hw::Button& b) const;
    hw::Vec2 ToScreen(hw::Vec3 world) const;
    void BeginReport();
    void FinishReport();

    hw::World& world_;
    hw::Input& input_;
    Settings settings_;
    hw::Random rng_;
    std::vector<BattleReport> reports_;

    std::vector<hw::Button*> buttons_;  // every button of the scene, active or not
    Player* player_ = nullptr;
    bool inBattle_ = false;

    // The pointer as this player holds it.
    bool down_ = false;
    bool clicking_ = false;
    Step step_ = Step::Idle;
    hw::Vec2 clickAt_{};
    int coverFrames_ = 0;
    int waitFrames_ = 0;
    float sceneStart_ = 0;
    bool videoDone_ = false;  // the rewarded video of this menu visit is taken or given up

    // The battle being played and the one waiting for its stored results.
    BattleReport current_{};
    bool reportOpen_ = false;
    bool reportPending_ = false;
    float battleStart_ = 0;
    bool levelKnown_ = false;
    bool gaveUp_ = false;

    // The human skill: its finger, the one thing it looks at, and where that was.
    HumanFinger finger_;
    const void* aimed_ = nullptr;
    hw::Vec2 aimedAt_{};
    hw::Vec2 aimedVelocity_{};
    float aimedSeen_ = 0;
    const char* reaching_ = nullptr;  // a button the finger is on its way to
};

}  // namespace game
