// The main menu scene: the four boards (main menu, shop, medals, clear data), the
// menu and shop music, and the shop that sells six levels in each line of the upgrade
// table for the saved coins, one row of the board for each line. Everything it shows
// is read from the saved progress.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "game/ads/RewardTaker.h"
#include "game/core/Common.h"
#include "game/core/Upgrades.h"
#include "game/core/WorldService.h"
#include "game/screens/ShopRow.h"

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
    // Where the board's rows go for a table of `lines` lines, in the panel's reference
    // pixels: two side by side, 360 x 100 with 12 between, the first row's top 124 above
    // the panel's middle. More than two rows of them shrink, all alike, into the height
    // of two, so the board fits however many lines the table sells.
    struct RowPlace {
        Vec2 position;
        float scale = 1;
    };
    static RowPlace PlaceOfRow(int index, int lines);

  protected:
    // The menu scene comes back with every return from a battle: the newest menu
    // is the world's, and the ads behaviour hands it a video's reward.
    void HandleCreated() override;
    void HandleRemoved() override;


  private:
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
    void MakeRows();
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
    Entity* rowsParent = nullptr;              // the board's panel, which holds a row for each line
    std::vector<hw::Sprite*> openPictures_;    // by line: its picture once open
    std::vector<ShopRow*> rows_;               // by line, made at the first frame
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
