#include "game/battle/GameController.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/ads/ads.h"
#include "game/combat/Bullet.h"
#include "game/core/Constants.h"
#include "game/core/Rules.h"
#include "game/core/Upgrades.h"
#include "game/core/SoundManager.h"
#include "game/enemies/EnemyBehaviours.h"
#include "game/enemies/EnemyMovement.h"

namespace game {

namespace {

// Each pool's field in the scene data, the name of the entity its clones live
// under, and the behaviour its template must carry, by pool kind.
struct PoolSpec {
    const char* field;
    const char* root;
    const char* holds;
};
constexpr PoolSpec kEffectPools[] = {
    {"humanBulletCollideTemplate", "Human Bullet Collide Effect Pool", "Disappear"},
    {"enemyBulletCollideTemplate", "Enemy Bullet Collide Effect Pool", "Disappear"},
    {"explosionTemplate", "Explosion Pool", "Disappear"},
    {"coinTemplate", "Coin pack pool", "SingleCoin"},
};

PoolSpec SpecOf(int kind, int firstEnemy) {
    if (kind < firstEnemy) return kEffectPools[kind];
    const EnemyKind& enemy = kEnemyKinds[kind - firstEnemy];
    // Any kind of enemy will do in any slot, but it must be one that can die: anything else
    // would leave a battle that can never be won.
    return {enemy.field, enemy.root, EnemyKindBehaviours()};
}

}  // namespace

void GameController::Describe(Fields& f) {
    static_assert(std::size(kEffectPools) == FIRST_ENEMY);
    auto slot = [&](int kind) {
        const PoolSpec spec = SpecOf(kind, FIRST_ENEMY);
        f(spec.field, pools_[static_cast<std::size_t>(kind)].source, Holding(spec.holds));
    };
    for (int kind = FIRST_ENEMY; kind < POOL_KINDS; ++kind) slot(kind);
    for (int kind : {HUMAN_HIT, ENEMY_HIT, EXPLOSION}) slot(kind);
    f("coinFactor", coinFactor, Range(0, 1000));
    slot(COIN);
    f("pointPullCoin", pointPullCoin, Required());
    f("wallHP", wallHP, Range(1, 100000));
    f("wallSprite", wallSprite, Required());
    f("wallBreakSpr", wallBreakSpr, Required());
    f("wallAnim", wallAnim, Required());
    f("helper", helper, Required());
    f("humanRocketGroup3", humanRocketGroup3, Required());
    f("humanRocketGroup5", humanRocketGroup5, Required());
    f("grenade", grenade, Required());
    f("levels", levels, NonEmpty());
    // The missile rain reads the shop's upgrade table.
    UpgradeTable::Check(f.Context(), {"missileRain"});
    if (wallBreakSpr.size() < 2) f.Error("wallBreakSpr", "expected at least two pictures");
}

// ---------------------------------------------------------------- level flow

void GameController::HandleCreated() {
    WorldService::HandleCreated();
    fullWallHP_ = wallHP;
}

void GameController::OnFirstFrame() {
    uiManager = GetWorld().Get<BattleView>();
    soundManager = GetWorld().Get<SoundManager>();
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    currentCoin_ = prefs.GetFloat(Constants::COIN, 0);
    if (uiManager) uiManager->UpdateCoin(currentCoin_);
    score = prefs.GetFloat(Constants::SCORE, 0);
    if (uiManager) uiManager->UpdateScore(score);
    coinsReached_ = prefs.GetFloat(Constants::COINS_REACHED, 0);
    missilesUsed_ = prefs.GetInt(Constants::MISSILES_USED, 0);
    enemiesDead_ = prefs.GetInt(Constants::ENEMIES_DEAD, 0);
    InitSomeObject();
    FillPools(SavedLevel());
    if (auto* physics = GetWorld().Get<hw::Physics>()) physics->ReadyBodies();
    CheckMedals();
    CheckLevelStatus();
    if (ads* a = GetWorld().Get<ads>()) a->HideBannerAds();
}

int GameController::SavedLevel() {
    // Play the nearest level of the table instead of reading outside it.
    const int saved = GetWorld().Prefs().GetInt(Constants::LEVEL, 1);
    const int count = static_cast<int>(levels.size());
    int level = saved < 1 ? 1 : saved;
    if (level > count) level = count;
    return level;
}

void GameController::CheckLevelStatus() {
    currentLevel = SavedLevel();
    if (rules::TutorialOf(currentLevel)) {
        if (uiManager) uiManager->ShowTutorials(currentLevel);
        return;
    }
    StartLevel();
}

void GameController::StartLevel() {
    if (uiManager) uiManager->StageNotify(currentLevel);
    waves_ = StartRoutine(GenerateLevel(currentLevel));
}

Routine GameController::GenerateLevel(int level) {
    isSpawningEnemies = true;
    if (const Level* l = LevelNumbered(levels, level)) {
        Waves waves(*l);
        for (Waves::Step step; waves.Next(step);) {
            co_await Wait(step.wait);
            if (!step.sends) continue;
            GetEnemies(step.type);
            ++totalEnemies;
        }
    }
    isSpawningEnemies = false;
}

// ---------------------------------------------------------------- pools

void GameController::InitSomeObject() {
    for (std::size_t kind = 0; kind < pools_.size(); ++kind)
        pools_[kind].pool.Open(GetWorld(), SpecOf(static_cast<int>(kind), FIRST_ENEMY).root, pools_[kind].source);
}

GameController::PoolSlot* GameController::EnemySlot(EnemyType type) {
    if (!KindOf(type)) return nullptr;
    return &pools_[static_cast<std::size_t>(FIRST_ENEMY + static_cast<int>(type))];
}

const hw::EntityPool* GameController::EnemyPool(EnemyType type) const {
    const PoolSlot* slot = const_cast<GameController*>(this)->EnemySlot(type);
    return slot ? &slot->pool : nullptr;
}

const std::vector<Entity*>& GameController::PoolList(EnemyType type) const {
    static const std::vector<Entity*> none;
    const PoolSlot* slot = const_cast<GameController*>(this)->EnemySlot(type);
    return slot ? slot->pool.Clones() : none;
}

void GameController::GetEnemies(EnemyType type) {
    PoolSlot* slot = EnemySlot(type);
    if (!slot) return;
    // A reused enemy places itself when it is switched on.
    if (Entity* e = slot->pool.FindFree()) {
        e->SetActive(true);
        return;
    }
    Entity* clone = slot->pool.Clone({0, 0, 0}, 0);
    if (!clone) return;
    for (Behaviour* b : clone->Behaviours())
        if (auto* mover = dynamic_cast<EnemyMovement*>(b)) {
            mover->GetBoundCamera();
            break;
        }
    // The activation during cloning placed it without a valid appear X: run it again.
    clone->SetActive(false);
    clone->SetActive(true);
}

void GameController::GetEffect(Events eventName, Vec3 position) {
    switch (eventName) {
        case Events::HUMAN_BULLET_COLLIDE: pools_[HUMAN_HIT].pool.Take(position); break;
        case Events::ENEMY_BULLET_COLLIDE: pools_[ENEMY_HIT].pool.Take(position); break;
        case Events::EXPLODE: pools_[EXPLOSION].pool.Take(position); break;
        default: break;
    }
}

void GameController::SpawnCoin(int32_t coinNumber, Vec3 position) {
    // Never fewer than one coin: the count is compared only after a coin is placed.
    for (int placed = 0;;) {
        if (!pools_[COIN].pool.Take(position)) return;
        if (++placed >= coinNumber) return;
    }
}

// ---------------------------------------------------------------- economy and outcome

void GameController::OnActivated() {
    Subscribe(Hub(GetWorld()).OnSpawnEffect, Bind<&GameController::GetEffect>(this));
    Subscribe(Hub(GetWorld()).OnSpawnCoin, Bind<&GameController::SpawnCoin>(this));
    Subscribe(Hub(GetWorld()).OnGetCoin, Bind<&GameController::IncreaseCoin>(this));
    Subscribe(Hub(GetWorld()).OnGetScore, Bind<&GameController::IncreaseScore>(this));
    Subscribe(Hub(GetWorld()).OnHumanWallIsAttack, Bind<&GameController::DecreaseWallHP>(this));
}

void GameController::CheckMedals() {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    // The grenade medal is the HUD's; its flag here is never read.
    for (std::size_t i = 0; i < earned_.size(); ++i)
        if (prefs.GetInt(Constants::MEDALS[i], 0) == 1) earned_[i] = true;
}

void GameController::Award(int medal) {
    if (earned_[static_cast<std::size_t>(medal)]) return;
    earned_[static_cast<std::size_t>(medal)] = true;
    GetWorld().Prefs().SetInt(Constants::MEDALS[static_cast<std::size_t>(medal)], 1);
    if (uiManager) uiManager->GetMedal(medal);
}

void GameController::IncreaseCoin() {
    currentCoin_ += static_cast<float>(coinFactor);
    coinsReached_ += static_cast<float>(coinFactor);
    if (uiManager) uiManager->UpdateCoin(currentCoin_);
    for (const rules::TallyMedal& m : rules::kCoinMedals)
        if (coinsReached_ >= static_cast<float>(m.count)) Award(m.medal);
    // The last enemy's coins are often still flying to the pile when the battle is won.
    if (levelWon_) SaveWinnings();
}

void GameController::IncreaseScore(float bonus) {
    score += bonus;
    if (uiManager) uiManager->UpdateScore(score);
}

void GameController::DecreaseWallHP(int32_t damage) {
    // A won battle stays won: shots still in flight when the last enemy died
    // must not break the wall and report a defeat on top of the victory.
    if (wallHP <= 0 || levelWon_) return;
    wallHP -= damage;
    const int picture = rules::WallPicture(wallHP, fullWallHP_);
    if (picture >= 0) {
        if (wallSprite && static_cast<std::size_t>(picture) < wallBreakSpr.size())
            wallSprite->SetSprite(wallBreakSpr[static_cast<std::size_t>(picture)]);
    } else if (wallHP <= 0) {
        wallHP = 0;
        if (wallAnim) wallAnim->Play();
        StopRoutine(waves_);
        Hub(GetWorld()).LoseLevel();
        win_ = false;
        if (uiManager) uiManager->PrepareShowEndGameNotify(false);
        if (soundManager) {
            if (soundManager->mainAS) soundManager->mainAS->Stop();
            soundManager->PlayAudio(soundManager->loseAS);
        }
    }
    if (uiManager) uiManager->UpdateWallHP(wallHP);
}

void GameController::CheckTotalEnemies() {
    ++totalEnemiesDead;
    Award(rules::FIRST_BLOOD);
    enemiesDead_ = hw::AddUpToMax(enemiesDead_, 1);
    for (const rules::TallyMedal& m : rules::kKillMedals)
        if (enemiesDead_ >= m.count) Award(m.medal);
    // A battle is won once: a death after the win only adds to the kills.
    if (levelWon_) {
        SaveWinnings();
        return;
    }
    if (totalEnemiesDead < totalEnemies || isSpawningEnemies) return;
    // A battle lost is lost: an enemy killed afterwards by a bullet still in
    // flight must not win it too.
    if (wallHP <= 0) return;
    levelWon_ = true;
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    const bool lastLevel = currentLevel >= static_cast<int>(levels.size());
    {
        // The next level, the score that won it and everything the battle earned are saved
        // as one, now: nothing of a win waits for a button on the board.
        hw::PreferenceStore::Group together(prefs);
        if (!lastLevel) {
            if (currentLevel == rules::kMedalLevel) Award(rules::LEVEL_7_WON);
            ++currentLevel;
            prefs.SetInt(Constants::LEVEL, currentLevel);
            prefs.SetFloat(Constants::SCORE, score);
            win_ = true;
        } else {
            Award(rules::ALL_LEVELS_WON);
        }
        SaveWinnings();
    }
    if (uiManager) {
        if (lastLevel)
            uiManager->PrepareShowFinalNotify();
        else
            uiManager->PrepareShowEndGameNotify(true);
    }
    if (soundManager) soundManager->PlayAudio(soundManager->winAS);
}

void GameController::SpawnMissileRain() {
    const UpgradeLine& rain = UpgradeTable::Of(GetWorld()).Line("missileRain");
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    // The scene holds a group of three rockets and a group of five.
    const bool five = rain.Whole(prefs, "rockets") == 5;
    const bool stronger = rain.Flag(prefs, "strongerRockets");
    const std::vector<Entity*>& group = five ? humanRocketGroup5 : humanRocketGroup3;
    const int step = five ? 5 : 3;
    for (Entity* rocket : group) {
        if (!rocket) continue;
        if (stronger)
            if (auto* b = rocket->GetBehaviour<Bullet>()) b->IncreaseDamage();
        rocket->SetActive(true);
        if (!earned_[rules::kMissileMedal.medal]) {
            missilesUsed_ = hw::AddUpToMax(missilesUsed_, step);
            if (missilesUsed_ >= rules::kMissileMedal.count) Award(rules::kMissileMedal.medal);
        }
    }
    if (levelWon_) SaveWinnings();
}

void GameController::SaveWinnings() {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    hw::PreferenceStore::Group together(prefs);
    prefs.SetFloat(Constants::COIN, currentCoin_);
    prefs.SetFloat(Constants::COINS_REACHED, coinsReached_);
    prefs.SetInt(Constants::ENEMIES_DEAD, enemiesDead_);
    prefs.SetInt(Constants::MISSILES_USED, missilesUsed_);
    if (uiManager) prefs.SetInt(Constants::GRENADES_USED, uiManager->GrenadeUsed());
}

}  // namespace game
