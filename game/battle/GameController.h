// The battle controller of the "GamePlay" scene: starts the battle, chooses
// between a tutorial and an immediate start, runs the waves of the level table,
// owns the pools of enemies, effects and coins, and keeps coins, score, the
// wall's hit points, medals, win, loss and the missile rain.
#pragma once

#include <array>
#include <vector>

#include "engine/scene/EntityPool.h"
#include "game/battle/BattleView.h"
#include "game/battle/EnemyType.h"
#include "game/battle/Level.h"
#include "game/core/Battle.h"
#include "game/core/Common.h"
#include "game/core/EventManager.h"
#include "game/core/Rules.h"
#include "game/core/WorldService.h"

namespace hw {
class Animation;
class Sprite;
class SpriteRenderer;
}  // namespace hw

namespace game {

class SoundManager;

class GameController : public WorldService<GameController, Battle> {
public:
    void Describe(Fields& f) override;
    void OnActivated() override;
    void OnFirstFrame() override;
    void HashState(StateHash& h) const override {
        h.Add(wallHP);
        h.Add(currentCoin_);
        h.Add(score);
        h.Add(currentLevel);
    }

    // Shows the stage notice and starts the wave routine (also called by the HUD
    // when the player closes a tutorial).
    void StartLevel();
    // Called by dying enemies (once per death), and by the missile button.
    void CheckTotalEnemies() override;
    void SpawnMissileRain();

    Entity* PointPullCoin() const override { return pointPullCoin; }
    int TotalEnemies() const override { return totalEnemies; }
    void SetTotalEnemies(int v) override { totalEnemies = v; }
    float CurrentCoin() const { return currentCoin_; }
    void SetCurrentCoin(float v) { currentCoin_ = v; }
    float CoinsReached() const { return coinsReached_; }
    void SetCoinsReached(float v) { coinsReached_ = v; }
    int EnemiesDead() const { return enemiesDead_; }
    void SetEnemiesDead(int v) { enemiesDead_ = v; }
    int MissilesUsed() const { return missilesUsed_; }
    void SetMissilesUsed(int v) { missilesUsed_ = v; }
    bool Win() const override { return win_; }
    // Whether the last enemy fell before the wall broke (the last level too).
    bool LevelWon() const { return levelWon_; }
    void SetWin(bool v) { win_ = v; }
    // Saves what the battle earned (coins, kills, missiles, the HUD's grenades) as one
    // write. A won battle does it at the win, with the next level, and again whenever a
    // count still moves before the board is left, so no button has to and a game closed
    // or killed on the board keeps it all.
    void SaveWinnings();

    // Read by tests and the autoplay player.
    int CurrentLevel() const { return currentLevel; }
    int LevelCount() const { return static_cast<int>(levels.size()); }
    int WallHP() const { return wallHP; }
    float Score() const { return score; }
    bool IsSpawningEnemies() const { return isSpawningEnemies; }
    int TotalEnemiesDead() const { return totalEnemiesDead; }
    const std::vector<Entity*>& PoolList(EnemyType type) const;
    // The pool of an enemy kind, and those of the effects and the coin.
    const hw::EntityPool* EnemyPool(EnemyType type) const;
    const hw::EntityPool& HumanHitPool() const { return pools_[HUMAN_HIT].pool; }
    const hw::EntityPool& EnemyHitPool() const { return pools_[ENEMY_HIT].pool; }
    const hw::EntityPool& ExplosionPool() const { return pools_[EXPLOSION].pool; }
    const hw::EntityPool& CoinPool() const { return pools_[COIN].pool; }

    Entity* helper = nullptr;
    std::vector<Entity*> humanRocketGroup3;
    std::vector<Entity*> humanRocketGroup5;
    Entity* grenade = nullptr;

protected:
    void HandleCreated() override;

private:
    void CheckLevelStatus();
    // The saved level, within the table: a damaged or hand-edited save may hold any number.
    int SavedLevel();
    Routine GenerateLevel(int currentLevel);
    void InitSomeObject();
    // Fills every pool of the battle ahead (FillPools.cpp).
    void FillPools(int level);
    void GetEnemies(EnemyType type);
    void GetEffect(Events eventName, Vec3 position);
    void SpawnCoin(int32_t coinNumber, Vec3 position);
    void CheckMedals();
    void IncreaseCoin();
    void IncreaseScore(float bonus);
    void DecreaseWallHP(int32_t damage);
    // Earns a medal once: saved, and announced by the HUD.
    void Award(int medal);

    BattleView* uiManager = nullptr;
    SoundManager* soundManager = nullptr;
    // What the battle clones, one pool per kind: the two hit effects, the explosion,
    // the coin, then the enemy kinds in EnemyType order. The pools' roots are made in
    // this order too.
    enum PoolKind : int { HUMAN_HIT, ENEMY_HIT, EXPLOSION, COIN, FIRST_ENEMY, POOL_KINDS = FIRST_ENEMY + kEnemyKindCount };
    struct PoolSlot {
        Template source;
        hw::EntityPool pool;
    };
    PoolSlot* EnemySlot(EnemyType type);
    std::array<PoolSlot, POOL_KINDS> pools_;
    int coinFactor = 2;
    Entity* pointPullCoin = nullptr;
    int wallHP = 100;
    int fullWallHP_ = 100;  // wallHP as loaded: the broken pictures are shares of it
    hw::SpriteRenderer* wallSprite = nullptr;
    std::vector<hw::Sprite*> wallBreakSpr;
    hw::Animation* wallAnim = nullptr;
    int currentLevel = 1;
    std::vector<Level> levels;

    bool isSpawningEnemies = false;
    int totalEnemies = 0;
    int totalEnemiesDead = 0;
    float score = 0;
    std::array<bool, rules::MEDAL_COUNT> earned_{};  // by medal number
    float currentCoin_ = 0;
    float coinsReached_ = 0;
    int enemiesDead_ = 0;
    int missilesUsed_ = 0;
    bool win_ = false;
    bool levelWon_ = false;  // the last enemy died before the wall broke
    RoutineHandle waves_;
};

}  // namespace game
