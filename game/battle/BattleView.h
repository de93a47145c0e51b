// What the battle shows the player: counts, notices, tutorials, medals and the
// end-of-battle boards. The HUD is the world's BattleView, so the battle needs
// nothing of the screens above it.
#pragma once

namespace game {

class BattleView {
public:
    virtual void UpdateCoin(float total) = 0;
    virtual void UpdateScore(float score) = 0;
    virtual void UpdateWallHP(int hp) = 0;
    virtual void StageNotify(int stage) = 0;
    virtual void ShowTutorials(int currentLevel) = 0;
    virtual void GetMedal(int index) = 0;
    virtual void PrepareShowEndGameNotify(bool win) = 0;
    virtual void PrepareShowFinalNotify() = 0;
    // Grenades thrown in this battle, saved with a win.
    virtual int GrenadeUsed() const = 0;

protected:
    ~BattleView() = default;
};

}  // namespace game
