// The battle's head-up display: shows what the battle controller reports and
// turns the player's taps on its controls into calls.
#pragma once

#include <vector>

#include "game/battle/BattleView.h"
#include "game/core/Common.h"
#include "game/core/EventManager.h"
#include "game/core/WorldService.h"

namespace hw {
class Image;
class Label;
class Sprite;
}  // namespace hw

namespace game {

class GameController;
class SoundManager;

class UIManager : public WorldService<UIManager, BattleView> {
public:
    UIManager();
    void Describe(Fields& f) override;
    void DescribeOps(Ops& o) override;
    void OnFirstFrame() override;
    void OnFrame() override;
    // Going to the background pauses a running battle, as a phone game does; coming back
    // from one the player never left (a phone turned upright and back) goes on with it, if
    // that pause is still all that holds it.
    void OnBackground() override;
    void OnForeground() override;

    // Called by the battle controller.
    void UpdateCoin(float total) override;
    void UpdateScore(float score) override;
    void UpdateWallHP(int hp) override;
    void StageNotify(int stage) override;
    void ShowTutorials(int currentLevel) override;
    void GetMedal(int index) override;
    void PrepareShowEndGameNotify(bool win) override;
    void PrepareShowFinalNotify() override;

    // Bound to controls of the battle scene.
    void CheckTutorial(int tutorial);
    void DetectTouch();
    void LostTouch();
    void MissileAttack();
    void GrenadeAttack();
    void SoundSetting();
    void PauseGame();
    void ResumeGame();
    // Switches the running battle between normal and double game speed.
    void ToggleSpeed();
    void RestartGame();
    void BackToMenu(bool goToShop);

    // Read by tests and the autoplay player.
    bool MissileCoolingDown() const { return missileCoolingDown; }
    bool GrenadeCoolingDown() const { return grenadeCoolingDown; }
    float MissileTimeCoolDown() const { return missileTimeCoolDown; }
    float GrenadeTimeCoolDown() const { return grenadeTimeCoolDown; }
    bool WinGame() const { return winGame; }
    // Grenades thrown over the whole game, this battle's included: saved by the battle
    // controller with the rest of a won battle's counts.
    int GrenadeUsed() const override { return grenadeUsed; }
    // A tutorial page is open: the battle has not started yet.
    bool TutorialShown() const;
    // The game speed chosen for this battle (1 or 2); pausing keeps it for the resume.
    int GameSpeed() const;
    // The battle is being played: started, not paused, not yet won or lost.
    bool BattleRunning() const;
    hw::Label* stageTxt = nullptr;

private:
    void CheckSoundSetting();
    void CheckUnlock();
    void OffNotify();
    void ShowEndGame();
    void ShowFinalNotify();
    void SetGameSpeed(int speed);
    bool battleOver_ = false;  // its end board is on its way or shown

    GameController* gameController = nullptr;
    SoundManager* soundManager = nullptr;
    hw::Label* coinBoardTxt = nullptr;
    hw::Label* wallHPTxt = nullptr;
    hw::Label* scoreInGameTxt = nullptr;
    Entity* fadeImg = nullptr;
    std::vector<Entity*> tutorials;
    hw::Image* missileBtn = nullptr;
    hw::Image* grenadeBtn = nullptr;
    hw::Sprite* missileSpr = nullptr;
    hw::Sprite* grenadeSpr = nullptr;
    hw::Image* missileCoolDownImg = nullptr;
    float missileTimeCoolDown = 3;
    hw::Image* GrenadeCoolDownImg = nullptr;
    float grenadeTimeCoolDown = 3;
    Entity* pauseBoard = nullptr;
    Entity* resultBoard = nullptr;
    hw::Label* resulrBoardTitleTxt = nullptr;
    hw::Label* resulrBoardScoreTxt = nullptr;
    Entity* winAllLevels = nullptr;
    hw::Image* soundImg = nullptr;
    hw::Sprite* soundOn = nullptr;
    hw::Sprite* soundOff = nullptr;
    hw::Image* speedImg = nullptr;
    hw::Sprite* speedNormal = nullptr;
    hw::Sprite* speedFast = nullptr;

public:
    std::vector<Entity*> medalsArray;

private:
    int grenadeUsed = 0;
    bool winGame = false;
    bool missileCoolingDown = false;
    bool grenadeCoolingDown = false;
    // The pause board is open because the game went to the background, not by the player.
    bool pausedForBackground_ = false;
};

}  // namespace game
