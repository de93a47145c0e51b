#include "game/core/Upgrades.h"

#include <algorithm>

#include "engine/data/AssetStore.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/World.h"

namespace game {

namespace {

constexpr const char* kFile = "upgrades.json";

// The table and what was wrong with it, cached in the asset store like any asset.
struct LoadedTable {
    UpgradeTable table;
    std::vector<std::string> errors;
    bool logged = false;
};

LoadedTable& Load(hw::World& world) {
    hw::AssetStore& assets = world.Assets();
    if (LoadedTable* t = assets.Find<LoadedTable>(kFile)) return *t;
    auto loaded = std::make_unique<LoadedTable>();
    const std::string display = assets.Display(kFile);
    hw::Json json;
    if (auto file = assets.Resolve(kFile); !file) {
        loaded->errors.push_back(display + ": file not found");
    } else if (hw::ReadAssetJson(*file, display, json, loaded->errors)) {
        hw::LoadContext ctx(world, display, loaded->errors);
        if (!json.is_object()) {
            ctx.Error("", "expected an object, got " + hw::Describe(json));
        } else {
            hw::Fields f(ctx, json, nullptr, "");
            loaded->table.Describe(f);
            f.Finish();
        }
    }
    // Nothing of a broken table is applied or sold.
    if (!loaded->errors.empty()) loaded->table = UpgradeTable{};
    return *assets.Put<LoadedTable>(kFile, std::move(loaded));
}

LoadedTable& Loaded(hw::World& world) {
    // The world keeps where its store put the table: finding it there by name
    // builds a key string, and a battle reads the table in the middle of a fight.
    if (LoadedTable* t = world.Get<LoadedTable>()) return *t;
    LoadedTable& t = Load(world);
    world.Set<LoadedTable>(&t);
    return t;
}

hw::FieldOpts Cut() {
    hw::FieldOpts o = hw::Range(0, 60);
    o.required = true;
    return o;
}

}  // namespace

void GunnerUpgrade::Describe(hw::Fields& f) {
    hw::FieldOpts bullets = hw::Range(0, 16);
    bullets.required = true;
    f("bulletsPerShot", bulletsPerShot, bullets);
    f("fireRateCut", fireRateCut, Cut());
}

void MissileRainUpgrade::Describe(hw::Fields& f) {
    hw::FieldOpts rocketOpts = hw::Range(3, 5);
    rocketOpts.required = true;
    f("coolDownCut", coolDownCut, Cut());
    f("rockets", rockets, rocketOpts);
    f("strongerRockets", strongerRockets, hw::Required());
    // The scene holds a group of three rockets and a group of five.
    if (rockets != 3 && rockets != 5) f.Error("rockets", "expected 3 or 5");
}

void GrenadeUpgrade::Describe(hw::Fields& f) {
    hw::FieldOpts bounceOpts = hw::Range(0, 100);
    bounceOpts.required = true;
    f("coolDownCut", coolDownCut, Cut());
    f("bounces", bounces, bounceOpts);
}

template <class Effect>
void UpgradeLevel<Effect>::Describe(hw::Fields& f) {
    hw::FieldOpts priceOpts = hw::Range(0, 1000000);
    priceOpts.required = true;
    f("price", price, priceOpts);
    f("text", text, hw::Required());
    does.Describe(f);
}

void UpgradeLineKeys::DescribeKeys(hw::Fields& f) {
    f("saveKey", saveKey, hw::Required());
    f("unlockKey", unlockKey);
    f("shopRow", shopRow, hw::Required());
}

int UpgradeLineKeys::Saved(hw::PreferenceStore& prefs) const {
    return saveKey.empty() ? 0 : prefs.GetInt(saveKey, 0);
}

bool UpgradeLineKeys::Open(hw::PreferenceStore& prefs) const {
    return unlockKey.empty() || prefs.GetInt(unlockKey, 0) == 1;
}

void UpgradeLineKeys::Unlock(hw::PreferenceStore& prefs) const {
    if (!unlockKey.empty()) prefs.SetInt(unlockKey, 1);
}

template <class Effect>
void UpgradeLine<Effect>::Describe(hw::Fields& f) {
    DescribeKeys(f);
    f("unbought", unbought, hw::Required());
    f("levels", levels, hw::NonEmpty());
    if (!levels.empty() && levels.size() != kLevels)
        f.Error("levels", "expected " + std::to_string(kLevels) + " levels, got " +
                              std::to_string(levels.size()));
    prices.clear();
    texts.clear();
    for (const UpgradeLevel<Effect>& l : levels) {
        prices.push_back(l.price);
        texts.push_back(l.text);
    }
}

void UpgradeTable::Describe(hw::Fields& f) {
    // Every line kUpgradeLines lists, under its name: this is also where each kind of
    // line's reading is compiled, so a new kind of line needs no instantiation of its own.
    std::apply([&](const auto&... l) { (f(l.name, this->*l.line, hw::Required()), ...); }, kUpgradeLines);
    // Two lines under one key would buy, refund and replay each other's levels in silence.
    std::vector<std::string_view> keys;
    const auto names = std::apply([](const auto&... l) { return std::array{l.name...}; }, kUpgradeLines);
    const auto lines = Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const std::string* key : {&lines[i]->saveKey, &lines[i]->unlockKey, &lines[i]->shopRow}) {
            if (key->empty()) continue;
            if (std::find(keys.begin(), keys.end(), *key) != keys.end())
                f.Error(names[i], "\"" + *key + "\" is already another line's key");
            keys.push_back(*key);
        }
}

int UpgradeTable::LineOfRow(std::string_view row) const {
    const auto lines = Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i]->shopRow.empty() && lines[i]->shopRow == row) return static_cast<int>(i);
    return -1;
}

const UpgradeTable& UpgradeTable::Of(hw::World& world) {
    LoadedTable& t = Loaded(world);
    // Said once: a scene that sells or applies upgrades has refused it already.
    if (!t.logged) {
        t.logged = true;
        for (const std::string& e : t.errors) world.GetLog().Error(e);
    }
    return t.table;
}

const UpgradeTable& UpgradeTable::Check(hw::LoadContext& ctx) {
    LoadedTable& t = Loaded(ctx.GetWorld());
    for (const std::string& e : t.errors)
        if (std::find(ctx.Errors().begin(), ctx.Errors().end(), e) == ctx.Errors().end())
            ctx.Errors().push_back(e);
    return t.table;
}

}  // namespace game
