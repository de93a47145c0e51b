#include "game/screens/UIManager.h"

#include <cstring>

#include "engine/audio/AudioSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/NumberText.h"
#include "game/ads/ads.h"
#include "game/battle/GameController.h"
#include "game/core/Constants.h"
#include "game/core/Rules.h"
#include "game/core/Upgrades.h"
#include "game/core/SoundManager.h"

namespace game {

namespace {

void SetActive(Entity* e, bool on) {
    if (e) e->SetActive(on);
}

void ShowSprite(hw::Image* img, hw::Sprite* sprite) {
    if (img && sprite) img->SetSprite(sprite);
}

// Counts one button's cool-down down by the frame's game time; true when it is over.
bool CoolDown(hw::Image* overlay, float coolDown, float dt) {
    if (!overlay) return true;
    float fill = overlay->FillAmount() - (coolDown > 0 ? dt / coolDown : 1.0f);
    // Sixty steps of 1/60 do not sum to exactly 1 in floats: a crumb of fill left
    // over would keep the button locked a frame longer than its cool-down.
    constexpr float kCrumb = 1e-5f;
    fill = fill > kCrumb ? Clamp01(fill) : 0.0f;
    overlay->SetFillAmount(fill);
    if (fill > 0) return false;
    overlay->GetEntity().SetActive(false);
    return true;
}

void StartCoolDown(hw::Image* overlay) {
    if (!overlay) return;
    overlay->SetFillAmount(1);
    overlay->GetEntity().SetActive(true);
}

}  // namespace

UIManager::UIManager() {
    missileTimeCoolDown = 3;
    grenadeTimeCoolDown = 3;
}

void UIManager::Describe(Fields& f) {
    // The HUD opens, shows and cools down the lines a battle unlocks.
    UpgradeTable::Check(f.Context(), {"helper", "missileRain", "grenade"});
    f("stageTxt", stageTxt, Required());
    f("coinBoardTxt", coinBoardTxt, Required());
    f("wallHPTxt", wallHPTxt, Required());
    f("scoreInGameTxt", scoreInGameTxt, Required());
    f("fadeImg", fadeImg, Required());
    f("tutorials", tutorials, Required());
    if (tutorials.size() < 6) f.Error("tutorials", "expected at least six tutorial pages");
    f("missileBtn", missileBtn, Required());
    f("grenadeBtn", grenadeBtn, Required());
    f("missileSpr", missileSpr, Required());
    f("grenadeSpr", grenadeSpr, Required());
    f("missileCoolDownImg", missileCoolDownImg, Required());
    f("missileTimeCoolDown", missileTimeCoolDown, Above(0, 600));
    f("GrenadeCoolDownImg", GrenadeCoolDownImg, Required());
    f("grenadeTimeCoolDown", grenadeTimeCoolDown, Above(0, 600));
    f("pauseBoard", pauseBoard, Required());
    f("resultBoard", resultBoard, Required());
    f("resulrBoardTitleTxt", resulrBoardTitleTxt, Required());
    f("resulrBoardScoreTxt", resulrBoardScoreTxt, Required());
    f("winAllLevels", winAllLevels, Required());
    f("soundImg", soundImg, Required());
    f("soundOn", soundOn, Required());
    f("soundOff", soundOff, Required());
    f("speedImg", speedImg);
    f("speedNormal", speedNormal);
    f("speedFast", speedFast);
    f("medalsArray", medalsArray, Required());
    if (medalsArray.size() < Constants::MEDALS.size())
        f.Error("medalsArray", "expected ten medal notices");
}

void UIManager::DescribeOps(Ops& o) {
    o("CheckTutorial", &UIManager::CheckTutorial);
    o("DetectTouch", &UIManager::DetectTouch);
    o("LostTouch", &UIManager::LostTouch);
    o("MissileAttack", &UIManager::MissileAttack);
    o("GrenadeAttack", &UIManager::GrenadeAttack);
    o("SoundSetting", &UIManager::SoundSetting);
    o("PauseGame", &UIManager::PauseGame);
    o("ResumeGame", &UIManager::ResumeGame);
    o("ToggleSpeed", &UIManager::ToggleSpeed);
    o("RestartGame", &UIManager::RestartGame);
    o("BackToMenu", &UIManager::BackToMenu);
    o("OffNotify", &UIManager::OffNotify);
    o("ShowEndGame", &UIManager::ShowEndGame);
    o("ShowFinalNotify", &UIManager::ShowFinalNotify);
}

// ---------------------------------------------------------------- first frame

void UIManager::OnFirstFrame() {
    gameController = GetWorld().Get<GameController>();
    soundManager = GetWorld().Get<SoundManager>();
    grenadeUsed = GetWorld().Prefs().GetInt(Constants::GRENADES_USED, 0);
    CheckSoundSetting();
    CheckUnlock();
}

void UIManager::CheckSoundSetting() {
    ShowSprite(soundImg, GetWorld().Prefs().GetInt(Constants::SOUND, 1) == 1 ? soundOn : soundOff);
}

void UIManager::CheckUnlock() {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    const UpgradeTable& upgrades = UpgradeTable::Of(GetWorld());
    if (upgrades.Line("helper").Open(prefs) && gameController) SetActive(gameController->helper, true);
    if (const UpgradeLine& rain = upgrades.Line("missileRain"); rain.Open(prefs)) {
        ShowSprite(missileBtn, missileSpr);
        missileTimeCoolDown -= rain.Number(prefs, "coolDownCut");
    }
    if (const UpgradeLine& grenade = upgrades.Line("grenade"); grenade.Open(prefs)) {
        ShowSprite(grenadeBtn, grenadeSpr);
        grenadeTimeCoolDown -= grenade.Number(prefs, "coolDownCut");
    }
}

// ---------------------------------------------------------------- labels

void UIManager::UpdateCoin(float total) {
    char text[hw::kMaxNumberText + 1];
    hw::FormatFloat(total, text, sizeof text);
    if (coinBoardTxt) coinBoardTxt->SetText(text);
}

void UIManager::UpdateScore(float score) {
    static constexpr char kPrefix[] = "SCORE\n";
    char text[sizeof kPrefix + hw::kMaxNumberText];
    std::memcpy(text, kPrefix, sizeof kPrefix - 1);
    hw::FormatFloat(score, text + sizeof kPrefix - 1, sizeof text - (sizeof kPrefix - 1));
    if (scoreInGameTxt) scoreInGameTxt->SetText(text);
}

void UIManager::UpdateWallHP(int hp) {
    char text[hw::kMaxNumberText + 1];
    hw::FormatInt(hp, text, sizeof text);
    if (wallHPTxt) wallHPTxt->SetText(text);
}

void UIManager::StageNotify(int stage) {
    static constexpr char kPrefix[] = "Stage ";
    char text[sizeof kPrefix + hw::kMaxNumberText];
    std::memcpy(text, kPrefix, sizeof kPrefix - 1);
    hw::FormatInt(stage, text + sizeof kPrefix - 1, sizeof text - (sizeof kPrefix - 1));
    if (!stageTxt) return;
    stageTxt->SetText(text);
    stageTxt->GetEntity().SetActive(true);
}

// ---------------------------------------------------------------- tutorials

void UIManager::ShowTutorials(int currentLevel) {
    SetActive(fadeImg, true);
    auto page = [this](std::size_t i) {
        if (i < tutorials.size()) SetActive(tutorials[i], true);
    };
    const rules::Tutorial* tutorial = rules::TutorialOf(currentLevel);
    if (!tutorial) return;
    page(static_cast<std::size_t>(tutorial->page));
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    const UpgradeTable& upgrades = UpgradeTable::Of(GetWorld());
    switch (tutorial->opens) {
        case rules::Opens::MISSILE_RAIN:
            upgrades.Line("missileRain").Unlock(prefs);
            ShowSprite(missileBtn, missileSpr);
            break;
        case rules::Opens::HELPER:
            upgrades.Line("helper").Unlock(prefs);
            if (!gameController) gameController = GetWorld().Get<GameController>();
            if (gameController) SetActive(gameController->helper, true);
            break;
        case rules::Opens::GRENADE:
            upgrades.Line("grenade").Unlock(prefs);
            ShowSprite(grenadeBtn, grenadeSpr);
            break;
        case rules::Opens::NOTHING:
            break;
    }
}

void UIManager::CheckTutorial(int tutorial) {
    if (soundManager) soundManager->PlayAudio(soundManager->btnclickAS);
    if (tutorial == 1) {
        if (tutorials.size() > 1) {
            SetActive(tutorials[0], false);
            SetActive(tutorials[1], true);
        }
        return;
    }
    SetActive(fadeImg, false);
    for (Entity* page : tutorials)
        if (page && page->ActiveSelf()) page->SetActive(false);
    if (!gameController) gameController = GetWorld().Get<GameController>();
    if (gameController) gameController->StartLevel();
}

// ---------------------------------------------------------------- play area and attack buttons

void UIManager::DetectTouch() {
    Hub(GetWorld()).PlayerHandEvent(Events::HAND_DOWN);
}

void UIManager::LostTouch() {
    Hub(GetWorld()).PlayerHandEvent(Events::HAND_UP);
}

void UIManager::MissileAttack() {
    if (!UpgradeTable::Of(GetWorld()).Line("missileRain").Open(GetWorld().Prefs()) || missileCoolingDown)
        return;
    missileCoolingDown = true;
    StartCoolDown(missileCoolDownImg);
    if (gameController) gameController->SpawnMissileRain();
}

void UIManager::GrenadeAttack() {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    if (!UpgradeTable::Of(GetWorld()).Line("grenade").Open(prefs) || grenadeCoolingDown) return;
    grenadeCoolingDown = true;
    StartCoolDown(GrenadeCoolDownImg);
    if (gameController) SetActive(gameController->grenade, true);
    grenadeUsed = hw::AddUpToMax(grenadeUsed, 1);
    if (grenadeUsed == rules::kGrenadeMedal.count) {
        prefs.SetInt(Constants::MEDALS[rules::kGrenadeMedal.medal], 1);
        GetMedal(rules::kGrenadeMedal.medal);
    }
    // A grenade thrown in the second before the victory board counts like the others.
    if (gameController && gameController->LevelWon()) gameController->SaveWinnings();
}

void UIManager::OnFrame() {
    const float dt = GetWorld().Clock().DeltaTime();
    if (missileCoolingDown && CoolDown(missileCoolDownImg, missileTimeCoolDown, dt))
        missileCoolingDown = false;
    if (grenadeCoolingDown && CoolDown(GrenadeCoolDownImg, grenadeTimeCoolDown, dt))
        grenadeCoolingDown = false;
}

// ---------------------------------------------------------------- medals and boards

void UIManager::GetMedal(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= medalsArray.size()) return;
    SetActive(medalsArray[static_cast<std::size_t>(index)], true);
    Invoke("OffNotify", 2.5f);
}

void UIManager::OffNotify() {
    for (Entity* notice : medalsArray)
        if (notice && notice->ActiveSelf()) notice->SetActive(false);
}

void UIManager::PrepareShowEndGameNotify(bool win) {
    battleOver_ = true;
    // The result board comes at normal speed.
    SetGameSpeed(1);
    winGame = win;
    Invoke("ShowEndGame", 1);
}

void UIManager::ShowEndGame() {
    SetActive(fadeImg, true);
    if (resulrBoardTitleTxt) resulrBoardTitleTxt->SetText(winGame ? "VICTORY" : "DEFEAT");
    if (resulrBoardScoreTxt && scoreInGameTxt) resulrBoardScoreTxt->SetText(scoreInGameTxt->Text());
    SetActive(resultBoard, true);
    if (ads* a = GetWorld().Get<ads>()) a->ShowBannerAds();
    ++ads::GameoverCounter(GetWorld());
}

void UIManager::PrepareShowFinalNotify() {
    battleOver_ = true;
    SetGameSpeed(1);
    Invoke("ShowFinalNotify", 1);
}

void UIManager::ShowFinalNotify() {
    SetActive(winAllLevels, true);
}

// ---------------------------------------------------------------- sound, pause, leave

void UIManager::SoundSetting() {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    if (prefs.GetInt(Constants::SOUND, 1) == 1) {
        prefs.SetInt(Constants::SOUND, 0);
        ShowSprite(soundImg, soundOff);
        if (soundManager) {
            soundManager->SetSoundTurnOn(false);
            if (soundManager->mainAS) soundManager->mainAS->Stop();
        }
    } else {
        prefs.SetInt(Constants::SOUND, 1);
        ShowSprite(soundImg, soundOn);
        if (soundManager) {
            soundManager->SetSoundTurnOn(true);
            soundManager->PlayAudio(soundManager->mainAS);
            soundManager->PlayAudio(soundManager->btnclickAS);
        }
    }
}

void UIManager::PauseGame() {
    // The player's own pause is the player's to end.
    pausedForBackground_ = false;
    if (soundManager) soundManager->PlayAudio(soundManager->btnclickAS);
    GetWorld().Clock().SetTimeScale(0);
    SetActive(fadeImg, true);
    SetActive(pauseBoard, true);
    if (ads* a = GetWorld().Get<ads>()) a->ShowBannerAds();
}

void UIManager::ResumeGame() {
    pausedForBackground_ = false;
    if (soundManager) soundManager->PlayAudio(soundManager->btnclickAS);
    GetWorld().Clock().SetTimeScale(1);
    SetActive(fadeImg, false);
    SetActive(pauseBoard, false);
    if (ads* a = GetWorld().Get<ads>()) a->HideBannerAds();
}

void UIManager::ToggleSpeed() {
    // Only a running battle changes speed: not paused, not on a tutorial page, not over.
    if (!BattleRunning()) return;
    if (soundManager) soundManager->PlayAudio(soundManager->btnclickAS);
    SetGameSpeed(GameSpeed() == 1 ? 2 : 1);
}

int UIManager::GameSpeed() const {
    return GetWorld().Speed();
}

void UIManager::SetGameSpeed(int speed) {
    GetWorld().SetSpeed(speed);
    if (speedImg) ShowSprite(speedImg, speed == 1 ? speedNormal : speedFast);
}

void UIManager::RestartGame() {
    // A won battle saved what it earned when it was won; from the pause board before the win
    // the battle is dropped. Either way there is nothing left to store here.
    GetWorld().Clock().SetTimeScale(1);
    GetWorld().LoadScene(Constants::GamePlay);
    if (ads* a = GetWorld().Get<ads>()) a->HideBannerAds();
}

void UIManager::BackToMenu(bool goToShop) {
    GetWorld().Prefs().SetInt(Constants::GO_TO_SHOP, goToShop ? 1 : 0);
    GetWorld().LoadScene(Constants::MENU);
}

void UIManager::OnBackground() {
    if (!BattleRunning()) return;
    PauseGame();
    pausedForBackground_ = true;
}

void UIManager::OnForeground() {
    if (pausedForBackground_ && pauseBoard && pauseBoard->ActiveSelf()) ResumeGame();
    pausedForBackground_ = false;
}

bool UIManager::BattleRunning() const {
    // A tutorial page already holds the battle, and a pause board over it would
    // take its dimming away on resume. After the last level there is no result
    // board, only the board of every level won: nothing may open over it.
    const GameController* gc = GetWorld().Get<GameController>();
    return gc && !TutorialShown() && !battleOver_ && !gc->Win() && gc->WallHP() > 0 &&
           GetWorld().Clock().TimeScale() > 0;
}

bool UIManager::TutorialShown() const {
    for (const Entity* page : tutorials)
        if (page && page->ActiveSelf()) return true;
    return false;
}

}  // namespace game
