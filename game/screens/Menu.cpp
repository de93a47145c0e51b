#include "game/screens/Menu.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/data/AssetStore.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/NumberText.h"
#include "engine/ui/UiRect.h"
#include "game/ads/ads.h"
#include "game/core/Constants.h"
#include "game/core/Rules.h"
#include "game/core/Upgrades.h"

namespace game {

namespace {

static_assert(UpgradeLine::kLevels == Menu::kMaxLevel);

// Medal pictures of medals not yet earned: the scene's dimmed look.
constexpr Color kUnearned{1, 1, 1, 100.0f / 255.0f};
constexpr Color kEarned{1, 1, 1, 1};

void SetActive(Entity* e, bool on) {
    if (e) e->SetActive(on);
}

void ShowText(hw::Label* label, std::string_view text) {
    if (label) label->SetText(text);
}

void ShowInt(hw::Label* label, int value) {
    char text[hw::kMaxNumberText + 1];
    hw::FormatInt(value, text, sizeof text);
    ShowText(label, text);
}

void Play(hw::AudioSource* source) {
    if (source) source->Play();
}

void Stop(hw::AudioSource* source) {
    if (source) source->Stop();
}

// The price of going from level to level + 1; the lists are checked to hold six entries
// when loaded, but code may hand in any list.
// The shop's text for buying level + 1, or none beyond the list.
std::string_view TextAt(const std::vector<std::string>& texts, int level) {
    if (level < 0 || static_cast<std::size_t>(level) >= texts.size()) return {};
    return texts[static_cast<std::size_t>(level)];
}

int PriceAt(const std::vector<int>& cost, int level) {
    if (cost.empty()) return 0;
    return cost[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(cost.size()) - 1))];
}

// A sale takes its price off the balance exactly or does not happen. Whole coins are exact in a
// float up to 2^24; a damaged balance of infinity, or one so large that the price would vanish in
// rounding, buys nothing.
bool CanPay(float held, int price) {
    const float cost = static_cast<float>(price);
    return held >= cost && held - (held - cost) == cost;
}

void ShowMark(const std::vector<Entity*>& marks, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < marks.size()) SetActive(marks[index], true);
}

template <class T>
void CheckCount(Fields& f, const char* name, const std::vector<T>& list, std::size_t want,
                const char* what) {
    // An empty list has had its own error already (missing or empty).
    if (list.empty() || list.size() == want) return;
    f.Error(name, "expected " + std::to_string(want) + " " + what + ", got " +
                      std::to_string(list.size()));
}

}  // namespace

// ---------------------------------------------------------------- data

void Menu::Describe(Fields& f) {
    f("mainMenu", mainMenu, Required());
    f("clearData", clearData, Required());
    f("medals", medals, Required());
    f("shop", shop, Required());
    f("coinTxt", coinTxt, Required());
    f("costTxt", costTxt, Required());
    f("nextPower", nextPower, Required());
    f("buyButton", buyButton, Required());
    // Prices, texts and keys come from the shop's upgrade table, which the game's
    // other readers share; a broken table fails this load. The shop board has one row
    // for each of its lines, in its order.
    upgrades_ = &UpgradeTable::Check(f.Context());
    f("rowsParent", rowsParent, Required());
    openPictures_.clear();
    for (const UpgradeLine& line : upgrades_->lines) {
        std::string why;
        hw::World& world = f.Context().GetWorld();
        hw::Sprite* picture = hw::AssetTraits<hw::Sprite>::Load(world, line.shopPicture, why);
        if (!picture)
            f.Context().Errors().push_back(world.Assets().Display("upgrades.json") + ": /" + line.name +
                                           "/shopPicture: " + why);
        openPictures_.push_back(picture);
    }
    f("soundImg", soundImg, Required());
    f("soundOn", soundOn, Required());
    f("soundOff", soundOff, Required());
    f("medalsArray", medalsArray, Required());
    CheckCount(f, "medalsArray", medalsArray, Constants::MEDALS.size(), "medal pictures");
    f("menuAS", menuAS, Required());
    f("shopAS", shopAS, Required());
    f("btnclickAS", btnclickAS, Required());
    f("buyAS", buyAS, Required());
}

void Menu::DescribeOps(Ops& o) {
    o("PlayGame", &Menu::PlayGame);
    o("GoToShop", &Menu::GoToShop);
    o("BackToMenu", &Menu::BackToMenu);
    o("UpgradeHighlight", &Menu::UpgradeHighlight);
    o("Buy", &Menu::Buy);
    o("ResetAllUpgrade", &Menu::ResetAllUpgrade);
    o("ViewRewardVideo", &Menu::ViewRewardVideo);
    o("SoundSetting", &Menu::SoundSetting);
    o("ShowClearDataBoard", &Menu::ShowClearDataBoard);
    o("ClearSaveGame", &Menu::ClearSaveGame);
    o("CloseClearBoard", &Menu::CloseClearBoard);
    o("OpenMedalsBoard", &Menu::OpenMedalsBoard);
    o("CloseMedalsBoard", &Menu::CloseMedalsBoard);
}

void Menu::HandleCreated() {
    Publish(this);
}

// A reward or a call that comes after the menu scene has gone must not reach a dead menu.
void Menu::HandleRemoved() {
    if (GetWorld().Get<Menu>() == this) Publish(nullptr);
}

// ---------------------------------------------------------------- lines

Menu::RowPlace Menu::PlaceOfRow(int index, int lines) {
    constexpr float kWidth = 360, kHeight = 100, kGap = 12, kTop = 124;
    const int rows = (lines + 1) / 2;
    const float scale = rows <= 2 ? 1.0f : 2.0f / static_cast<float>(rows);
    const float x = (index % 2 == 0 ? -1.0f : 1.0f) * (kWidth + kGap) / 2;
    const float y = kTop - scale * (kHeight / 2 + static_cast<float>(index / 2) * (kHeight + kGap));
    return {{x, y}, scale};
}

// The panel holds one row for each line of the table, made with the scene and named as the
// line's shopRow (the "upgradeLines" list): each is placed and captioned here.
void Menu::MakeRows() {
    if (!rows_.empty() || !upgrades_ || !rowsParent) return;
    for (int i = 0; i < LineCount(); ++i) {
        const UpgradeLine& line = upgrades_->lines[static_cast<std::size_t>(i)];
        Entity* e = rowsParent->FindPath(line.shopRow);
        ShopRow* row = e ? e->GetBehaviour<ShopRow>() : nullptr;
        rows_.push_back(row);
        if (!row) continue;
        const RowPlace place = PlaceOfRow(i, LineCount());
        if (auto* rect = e->GetComponent<hw::UiRect>()) rect->SetPosition(place.position);
        if (place.scale != 1) e->GetTransform().SetLocalScale({place.scale, place.scale, 1});
        ShowText(row->caption, line.shopName);
        // A closed line shows its first price beside its locked picture.
        ShowInt(row->price, PriceAt(line.prices, 0));
    }
}

Menu::Line Menu::LineAt(int line) const {
    static const UpgradeLine noKeys;
    static const ShopRow noRow;
    const bool known = line >= 0 && line < LineCount();
    const auto i = static_cast<std::size_t>(line);
    const UpgradeLine& keys = known ? upgrades_->lines[i] : noKeys;
    const ShopRow& row = known && i < rows_.size() && rows_[i] ? *rows_[i] : noRow;
    hw::Sprite* open = known && i < openPictures_.size() ? openPictures_[i] : nullptr;
    return {keys.shopRow, keys.saveKey, keys.unlockKey, &keys.prices, &keys.texts,
            &row.marks, row.price, row.picture, open};
}

int Menu::LineNamed(std::string_view entityName) const {
    return upgrades_ ? upgrades_->LineOfRow(entityName) : -1;
}

void Menu::Select(int line) {
    selected_ = line;
}

int Menu::SelectedLine() const {
    return selected_;
}

int Menu::SavedLevel(std::string_view key) const {
    return GetWorld().Prefs().GetInt(key, 0);
}

// A damaged save may hold any number: below 0 shows as nothing bought, above 6 as everything.
int Menu::LineLevel(int line) const {
    if (line < 0 || line >= LineCount()) return 0;
    return std::clamp(SavedLevel(LineAt(line).levelKey), 0, kMaxLevel);
}

bool Menu::LineOpen(int line) const {
    if (line < 0 || line >= LineCount()) return false;
    std::string_view unlock = LineAt(line).unlockKey;
    return unlock.empty() || GetWorld().Prefs().GetInt(unlock, 0) == 1;
}

int Menu::NextPrice(int line) const {
    if (line < 0 || line >= LineCount()) return -1;
    int level = LineLevel(line);
    const std::vector<int>& cost = *LineAt(line).cost;
    if (level >= kMaxLevel || static_cast<std::size_t>(level) >= cost.size()) return -1;
    return cost[static_cast<std::size_t>(level)];
}

Entity* Menu::LineBorder(int line) const {
    if (line < 0 || line >= LineCount()) return nullptr;
    for (const ShopRow* row : rows_)
        if (row && row->border && row->border->Parent() && row->border->Parent()->Name() == LineAt(line).entityName)
            return row->border;
    return nullptr;
}

float Menu::Coins() const {
    return GetWorld().Prefs().GetFloat(Constants::COIN, 0);
}

// ---------------------------------------------------------------- first frame

void Menu::OnFirstFrame() {
    MakeRows();
    if (ads* a = GetWorld().Get<ads>()) a->HideBannerAds();
    // A save that has reached the start-over level begins again, keeping only the sound switch.
    if (GetWorld().Prefs().GetInt(Constants::LEVEL, 1) == rules::kStartOverLevel) WipeSavedGame();
    // The battle may have been left from its pause board.
    GetWorld().Clock().SetTimeScale(1);
    CheckSoundSetting();
    CheckMedals();
    CheckUpgradeBoard();
    soundTurnOn = GetWorld().Prefs().GetInt(Constants::SOUND, 1) == 1;
    if (GetWorld().Prefs().GetInt(Constants::GO_TO_SHOP, 0) != 0) {
        SetActive(mainMenu, false);
        UpdateShop();
        SetActive(shop, true);
        if (soundTurnOn) {
            Stop(menuAS);
            Play(shopAS);
        }
        GetWorld().Prefs().SetInt(Constants::GO_TO_SHOP, 0);
    } else {
        SetActive(mainMenu, true);
        SetActive(shop, false);
        if (soundTurnOn) {
            Play(menuAS);
            Stop(shopAS);
        }
    }
}

void Menu::CheckSoundSetting() {
    if (!soundImg) return;
    hw::Sprite* picture = GetWorld().Prefs().GetInt(Constants::SOUND, 1) == 1 ? soundOn : soundOff;
    if (picture) soundImg->SetSprite(picture);
}

void Menu::CheckMedals() {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    const std::size_t n = std::min(medalsArray.size(), Constants::MEDALS.size());
    for (std::size_t i = 0; i < n; ++i)
        if (medalsArray[i] && prefs.GetInt(Constants::MEDALS[i], 0) == 1)
            medalsArray[i]->SetColor(kEarned);
}

// Only the mark of the current level is switched on here: each mark shows every level up to its
// own, so one mark is the whole row.
void Menu::CheckUpgradeBoard() {
    for (int line = 0; line < LineCount(); ++line) {
        if (!LineOpen(line)) continue;
        Line l = LineAt(line);
        if (l.icon && l.spr) l.icon->SetSprite(l.spr);
        int level = LineLevel(line);
        if (level == kMaxLevel) {
            ShowInt(l.costTxt, PriceAt(*l.cost, kMaxLevel - 1));
            ShowMark(*l.marks, kMaxLevel - 1);
        } else {
            ShowInt(l.costTxt, PriceAt(*l.cost, level));
            if (level > 0) ShowMark(*l.marks, level - 1);
        }
    }
}

void Menu::UpdateShop() {
    ShowCoins(Coins());
}

void Menu::ShowCoins(float coins) {
    char text[hw::kMaxNumberText + 1];
    hw::FormatFloat(coins, text, sizeof text);
    ShowText(coinTxt, text);
}

// ---------------------------------------------------------------- shop

void Menu::UpgradeHighlight(Entity* border) {
    if (!border || !border->Parent()) return;
    int line = LineNamed(border->Parent()->Name());
    // A closed line keeps the earlier selection and its frame.
    if (line < 0 || !LineOpen(line)) return;
    Select(line);
    Line l = LineAt(line);
    int level = LineLevel(line);
    if (level == kMaxLevel) {
        SetActive(buyButton, false);
        ShowInt(l.costTxt, PriceAt(*l.cost, kMaxLevel - 1));
        ShowText(costTxt, "-");
        ShowText(nextPower, "");
    } else {
        ShowText(nextPower, TextAt(*l.texts, level));
        int price = PriceAt(*l.cost, level);
        SetActive(buyButton, CanPay(Coins(), price));
        ShowInt(costTxt, price);
        ShowInt(l.costTxt, price);
    }
    ToggleUpgradeBoard(border);
}

void Menu::ToggleUpgradeBoard(Entity* border) {
    SetActive(border, true);
    for (const ShopRow* row : rows_)
        if (row && row->border != border) SetActive(row->border, false);
}

// The buy button is hidden when the price is out of reach, but a second click in the same
// frame, or the autoplay player, can still get here: the purchase itself checks again.
void Menu::Buy() {
    int line = SelectedLine();
    if (line < 0 || !LineOpen(line)) return;
    int price = NextPrice(line);
    if (price < 0 || !CanPay(Coins(), price)) return;
    if (soundTurnOn) Play(buyAS);
    Line l = LineAt(line);
    BuyUpgrade(l.levelKey, *l.cost, *l.texts, l.costTxt, *l.marks);
}

bool Menu::BuyUpgrade(std::string_view key, const std::vector<int>& iupgradeCost,
                      const std::vector<std::string>& powers, hw::Label* tcostTxt,
                      const std::vector<Entity*>& upgradeIcon) {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    const int i = std::max(0, prefs.GetInt(key, 0));
    if (i >= kMaxLevel || static_cast<std::size_t>(i) >= iupgradeCost.size()) return false;
    const float held = prefs.GetFloat(Constants::COIN, 0);
    if (!CanPay(held, iupgradeCost[i])) return false;

    const float coins = held - static_cast<float>(iupgradeCost[i]);
    ShowCoins(coins);
    {
        // Paid and bought land together: a crash in between must not take the coins alone.
        hw::PreferenceStore::Group together(prefs);
        prefs.SetFloat(Constants::COIN, coins);
        prefs.SetInt(key, i + 1);
    }
    const bool top = i + 1 == kMaxLevel || static_cast<std::size_t>(i + 1) >= iupgradeCost.size();
    if (top) {
        if (!upgradeIcon.empty()) SetActive(upgradeIcon.back(), true);
        ShowInt(tcostTxt, iupgradeCost.back());
        ShowText(costTxt, "-");
        ShowText(nextPower, "");
        SetActive(buyButton, false);
        return true;
    }
    ShowMark(upgradeIcon, i);
    // What the next purchase brings: the text of level i + 2.
    ShowText(nextPower, TextAt(powers, i + 1));
    const int next = iupgradeCost[static_cast<std::size_t>(i + 1)];
    ShowInt(costTxt, next);
    ShowInt(tcostTxt, next);
    SetActive(buyButton, CanPay(coins, next));
    return true;
}

void Menu::ResetAllUpgrade() {
    Click();
    for (int line = 0; line < LineCount(); ++line) {
        Line l = LineAt(line);
        ResetUpgrade(l.levelKey, *l.cost, *l.marks, l.costTxt);
    }
    int line = SelectedLine();
    if (line < 0) return;
    Line l = LineAt(line);
    ShowText(nextPower, TextAt(*l.texts, 0));
    ShowText(costTxt, l.costTxt ? std::string_view(l.costTxt->Text()) : std::string_view());
    SetActive(buyButton, CanPay(Coins(), PriceAt(*l.cost, 0)));
}

void Menu::ResetUpgrade(std::string_view key, const std::vector<int>& upgradeCost,
                        const std::vector<Entity*>& icons, hw::Label* objectCostTxt) {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    // The refund and the upgrade it undoes land together, never one without the other.
    hw::PreferenceStore::Group together(prefs);
    float coins = prefs.GetFloat(Constants::COIN, 0);
    const int n = prefs.GetInt(key, 0);
    if (n != 0) {
        // A damaged level above 6 refunds the six levels there are, never more.
        const int bought =
            std::min({n, static_cast<int>(kMaxLevel), static_cast<int>(upgradeCost.size())});
        for (int k = 0; k < bought; ++k)
            coins += static_cast<float>(upgradeCost[static_cast<std::size_t>(k)]);
        for (Entity* mark : icons)
            if (mark && mark->ActiveSelf()) mark->SetActive(false);
        prefs.SetInt(key, 0);
        ShowInt(objectCostTxt, PriceAt(upgradeCost, 0));
    }
    ShowCoins(coins);
    prefs.SetFloat(Constants::COIN, coins);
}

// ---------------------------------------------------------------- rewarded video

void Menu::ViewRewardVideo() {
    if (ads* a = GetWorld().Get<ads>()) a->ShowRewardBasedVideo();
}

void Menu::ClaimReward(int _value) {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    const float coins = prefs.GetFloat(Constants::COIN, 0) + static_cast<float>(_value);
    ShowCoins(coins);
    prefs.SetFloat(Constants::COIN, coins);
    GetWorld().GetLog().Info("View reward video finish");
}

// ---------------------------------------------------------------- boards

void Menu::Click() {
    if (soundTurnOn) Play(btnclickAS);
}

void Menu::PlayGame() {
    GetWorld().LoadScene(Constants::GamePlay);
}

void Menu::GoToShop() {
    // Before the first won level there is nothing worth buying yet: straight into battle.
    if (GetWorld().Prefs().GetFloat(Constants::SCORE, 0) == 0) {
        GetWorld().LoadScene(Constants::GamePlay);
        return;
    }
    SetActive(mainMenu, false);
    UpdateShop();
    SetActive(shop, true);
    if (soundTurnOn) {
        Play(btnclickAS);
        Stop(menuAS);
        Play(shopAS);
    }
}

void Menu::BackToMenu() {
    SetActive(mainMenu, true);
    SetActive(shop, false);
    if (soundTurnOn) {
        Play(btnclickAS);
        Stop(shopAS);
        Play(menuAS);
    }
}

void Menu::ShowClearDataBoard() {
    SetActive(mainMenu, false);
    SetActive(clearData, true);
    Click();
}

void Menu::CloseClearBoard() {
    SetActive(clearData, false);
    SetActive(mainMenu, true);
    Click();
}

void Menu::OpenMedalsBoard() {
    SetActive(mainMenu, false);
    SetActive(medals, true);
    Click();
}

void Menu::CloseMedalsBoard() {
    SetActive(medals, false);
    SetActive(mainMenu, true);
    Click();
}

void Menu::WipeSavedGame() {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    const int sound = prefs.GetInt(Constants::SOUND, 1);
    // The sound setting survives the wipe even if the program dies halfway through it.
    hw::PreferenceStore::Group together(prefs);
    prefs.DeleteAll();
    prefs.SetInt(Constants::SOUND, sound);
}

void Menu::ClearSaveGame() {
    WipeSavedGame();
    for (hw::Image* medal : medalsArray)
        if (medal) medal->SetColor(kUnearned);
    CloseClearBoard();
    Click();
}

// ---------------------------------------------------------------- sound

void Menu::SoundSetting() {
    hw::PreferenceStore& prefs = GetWorld().Prefs();
    if (prefs.GetInt(Constants::SOUND, 1) != 1) {
        prefs.SetInt(Constants::SOUND, 1);
        if (soundImg && soundOn) soundImg->SetSprite(soundOn);
        if (mainMenu && mainMenu->ActiveSelf()) Play(menuAS);
        if (shop && shop->ActiveSelf()) Play(shopAS);
        soundTurnOn = true;
        Play(btnclickAS);
    } else {
        prefs.SetInt(Constants::SOUND, 0);
        if (soundImg && soundOff) soundImg->SetSprite(soundOff);
        Stop(menuAS);
        Stop(shopAS);
        soundTurnOn = false;
    }
}

}  // namespace game
