// The main menu scene: the four boards (main menu, shop, medals, clear data), the
// menu and shop music, and the shop that sells six levels in each of four upgrade
// lines for the saved coins. Everything it shows is read from the saved progress.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "game/ads/RewardTaker.h"
#include "game/core/Common.h"
#include "game/core/Upgrades.h"
#include "game/core/WorldService.h"

namespace hw {
class AudioSource;
class Image;
class Label;
class Sprite;
}  // namespace hw

namespace game {

class Menu : public WorldService<Menu, RewardTaker> {
  public:
    // The upgrade lines are the table's, in its order, which every operation walks.
    static constexpr int kMaxLevel = 6;

    void Describe(Fields& f) override;
    void DescribeOps(Ops& o) override;
    void OnFirstFrame() override;

    // Bound to the controls of the menu scene.
    void PlayGame();
    void GoToShop();
    void BackToMenu();
    void UpgradeHighlight(Entity* border);
    void Buy();
    void ResetAllUpgrade();
    void ViewRewardVideo();
    void SoundSetting();
    void ShowClearDataBoard();
    void ClearSaveGame();
    void CloseClearBoard();
    void OpenMedalsBoard();
    void CloseMedalsBoard();

    // The ads behaviour credits a watched rewarded video here.
    void ClaimReward(int _value) override;
    // One purchase of the line stored under key; false (nothing bought, nothing shown) when the
    // line is at its top level or the coins do not cover the next price.
    bool BuyUpgrade(std::string_view key, const std::vector<int>& iupgradeCost,
                    const std::vector<std::string>& powers, hw::Label* tcostTxt,
                    const std::vector<Entity*>& upgradeIcon);
    // Takes every bought level of one line back and refunds its full price.
    void ResetUpgrade(std::string_view key, const std::vector<int>& upgradeCost,
                      const std::vector<Entity*>& icons, hw::Label* objectCostTxt);

    bool SoundTurnOn() const { return soundTurnOn; }
    void SetSoundTurnOn(bool on) { soundTurnOn = on; }

    // --- What a line looks like now, for the autoplay shopper and tests.
    // The saved level of a line, with a damaged value brought into 0..6.
    int LineLevel(int line) const;
    // A lockable line opens when the battle unlocked it; the player line is always open.
    bool LineOpen(int line) const;
    // The price of the line's next level, or -1 at the top level.
    int NextPrice(int line) const;
    // The highlight frame that the line's button passes to UpgradeHighlight.
    Entity* LineBorder(int line) const;
    // The selected line, or -1 before the first selection.
    int SelectedLine() const;
    float Coins() const;
    int LineCount() const { return upgrades_ ? upgrades_->LineCount() : 0; }
    Entity* ShopBoard() const { return shop; }
    Entity* MainMenuBoard() const { return mainMenu; }

  protected:
    // The menu scene comes back with every return from a battle: the newest menu
    // is the world's, and the ads behaviour hands it a video's reward.
    void HandleCreated() override;
    void HandleRemoved() override;

  private:
    // One row of the shop board, in the scene: its price, its picture (a lockable
    // line's shows locked until the line opens, then openPicture), its six level marks
    // and the highlight frame its button passes to UpgradeHighlight.
    struct ShopRow {
        hw::Label* price = nullptr;
        hw::Image* picture = nullptr;
        hw::Sprite* openPicture = nullptr;
        std::vector<Entity*> marks;
        Entity* border = nullptr;
        void Describe(Fields& f);
    };
    // A line of the table with its row.
    struct Line {
        std::string_view entityName;
        std::string_view levelKey;
        std::string_view unlockKey;  // empty: always open
        const std::vector<int>* cost;
        const std::vector<std::string>* texts;
        const std::vector<Entity*>* marks;
        hw::Label* costTxt;
        hw::Image* icon;
        hw::Sprite* spr;
    };
    // Outside 0..LineCount() - 1, a line of nothing.
    Line LineAt(int line) const;
    // The line whose entity bears this name, or -1.
    int LineNamed(std::string_view entityName) const;
    void Select(int line);

    void CheckSoundSetting();
    void CheckMedals();
    void CheckUpgradeBoard();
    void UpdateShop();
    void ToggleUpgradeBoard(Entity* border);

    void WipeSavedGame();
    void Click();
    void ShowCoins(float coins);
    int SavedLevel(std::string_view key) const;

    Entity* mainMenu = nullptr;
    Entity* clearData = nullptr;
    Entity* medals = nullptr;
    Entity* shop = nullptr;
    hw::Label* coinTxt = nullptr;
    hw::Label* costTxt = nullptr;
    hw::Label* nextPower = nullptr;
    Entity* buyButton = nullptr;
    const UpgradeTable* upgrades_ = nullptr;  // the world's, read at load
    std::vector<ShopRow> rows_;                // by line
    hw::Image* soundImg = nullptr;
    hw::Sprite* soundOn = nullptr;
    hw::Sprite* soundOff = nullptr;
    std::vector<hw::Image*> medalsArray;
    hw::AudioSource* menuAS = nullptr;
    hw::AudioSource* shopAS = nullptr;
    hw::AudioSource* btnclickAS = nullptr;
    hw::AudioSource* buyAS = nullptr;
    int selected_ = -1;
    bool soundTurnOn = false;
};

}  // namespace game
