#include "game/core/Upgrades.h"

#include <algorithm>
#include <cmath>

#include "engine/data/AssetStore.h"
#include "engine/data/Fields.h"
#include "engine/data/LoadContext.h"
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

// "values": { "name": { "kind": "number" | "whole" | "flag", "min": .., "max": .., "oneOf": [..] } }
bool ReadDeclared(hw::LoadContext& ctx, const hw::Json& json, const std::string& path,
                  std::vector<UpgradeValue>& declared) {
    if (!json.is_object() || json.empty()) {
        ctx.Error(path, "expected an object naming the values the levels set, got " + hw::Describe(json));
        return false;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string at = path + "/" + it.key();
        UpgradeValue v;
        v.name = it.key();
        if (!it->is_object()) {
            ctx.Error(at, "expected an object, got " + hw::Describe(*it));
            continue;
        }
        hw::Fields f(ctx, *it, nullptr, at);
        std::string kind;
        f("kind", kind, hw::Required());
        float min = 0, max = 0;
        f("min", min);
        f("max", max);
        v.min = min;
        v.max = max;
        f("oneOf", v.oneOf);
        f.Finish();
        if (kind == "number") {
            v.kind = UpgradeValue::Kind::NUMBER;
        } else if (kind == "whole") {
            v.kind = UpgradeValue::Kind::WHOLE;
        } else if (kind == "flag") {
            v.kind = UpgradeValue::Kind::FLAG;
        } else if (!kind.empty()) {
            ctx.Error(at + "/kind", "expected \"number\", \"whole\" or \"flag\", got \"" + kind + "\"");
        }
        if (v.kind != UpgradeValue::Kind::FLAG && !it->contains("oneOf") && (!it->contains("min") || !it->contains("max")))
            ctx.Error(at, "a number needs its \"min\" and \"max\" (or a whole number its \"oneOf\")");
        if (v.min > v.max) ctx.Error(at, "\"min\" is above \"max\"");
        declared.push_back(std::move(v));
    }
    return true;
}

std::string OneOfText(const std::vector<int>& oneOf) {
    std::string text;
    for (std::size_t i = 0; i < oneOf.size(); ++i) {
        if (i) text += i + 1 == oneOf.size() ? " or " : ", ";
        text += std::to_string(oneOf[i]);
    }
    return text;
}

// A level, or the unbought state when `sold` is false (no price, no text). Without the
// line's declaration of its values, the level's other keys cannot be told apart from
// misspellings, and are left unchecked.
void ReadLevel(hw::LoadContext& ctx, const hw::Json& json, const std::string& path,
               const std::vector<UpgradeValue>& declared, bool declaredOk, bool sold, UpgradeLevel& level) {
    if (!json.is_object()) {
        ctx.Error(path, "expected an object, got " + hw::Describe(json));
        return;
    }
    hw::Fields f(ctx, json, nullptr, path);
    if (sold) {
        hw::FieldOpts priceOpts = hw::Range(0, 1000000);
        priceOpts.required = true;
        f("price", level.price, priceOpts);
        f("text", level.text, hw::Required());
    }
    for (const UpgradeValue& v : declared) {
        float value = 0;
        if (v.kind == UpgradeValue::Kind::FLAG) {
            bool on = false;
            f(v.name.c_str(), on, hw::Required());
            value = on ? 1.0f : 0.0f;
        } else if (v.kind == UpgradeValue::Kind::WHOLE) {
            int whole = 0;
            hw::FieldOpts o = v.oneOf.empty() ? hw::Range(v.min, v.max) : hw::FieldOpts{};
            o.required = true;
            f(v.name.c_str(), whole, o);
            if (!v.oneOf.empty() && json.contains(v.name) &&
                std::find(v.oneOf.begin(), v.oneOf.end(), whole) == v.oneOf.end())
                f.Error(v.name.c_str(), "expected " + OneOfText(v.oneOf));
            value = static_cast<float>(whole);
        } else {
            hw::FieldOpts o = hw::Range(v.min, v.max);
            o.required = true;
            f(v.name.c_str(), value, o);
        }
        level.values.push_back(value);
    }
    if (declaredOk) f.Finish();
}

void ReadLine(hw::LoadContext& ctx, const hw::Json& json, const std::string& name, UpgradeLine& line) {
    const std::string path = "/" + name;
    line.name = name;
    if (!json.is_object()) {
        ctx.Error(path, "expected an object, got " + hw::Describe(json));
        return;
    }
    hw::Fields f(ctx, json, nullptr, path);
    f("saveKey", line.saveKey, hw::Required());
    f("unlockKey", line.unlockKey);
    f("shopRow", line.shopRow, hw::Required());
    f("shopName", line.shopName, hw::Required());
    f("shopPicture", line.shopPicture, hw::Required());
    f.Finish({"values", "unbought", "levels"});
    auto part = [&](const char* key) -> const hw::Json* {
        auto it = json.find(key);
        if (it != json.end() && !it->is_null()) return &*it;
        ctx.Error(path + "/" + key, "a value is required");
        return nullptr;
    };
    const hw::Json* values = part("values");
    const bool declaredOk = values && ReadDeclared(ctx, *values, path + "/values", line.declared);
    if (const hw::Json* unbought = part("unbought"))
        ReadLevel(ctx, *unbought, path + "/unbought", line.declared, declaredOk, false, line.unbought);
    if (const hw::Json* levels = part("levels")) {
        if (!levels->is_array() || levels->empty()) {
            ctx.Error(path + "/levels", "expected a list of " + std::to_string(UpgradeLine::kLevels) +
                                            " levels, got " + hw::Describe(*levels));
        } else {
            if (levels->size() != UpgradeLine::kLevels)
                ctx.Error(path + "/levels", "expected " + std::to_string(UpgradeLine::kLevels) + " levels, got " +
                                                std::to_string(levels->size()));
            for (std::size_t i = 0; i < levels->size(); ++i) {
                UpgradeLevel level;
                ReadLevel(ctx, (*levels)[i], path + "/levels/" + std::to_string(i), line.declared, declaredOk, true,
                          level);
                line.prices.push_back(level.price);
                line.texts.push_back(level.text);
                line.levels.push_back(std::move(level));
            }
        }
    }
}

void ReadTable(hw::LoadContext& ctx, const hw::Json& json, UpgradeTable& table) {
    for (auto it = json.begin(); it != json.end(); ++it) {
        UpgradeLine line;
        ReadLine(ctx, *it, it.key(), line);
        table.lines.push_back(std::move(line));
    }
    // Two lines under one key would buy, refund and replay each other's levels in silence.
    std::vector<std::string_view> keys;
    for (const UpgradeLine& line : table.lines)
        for (const std::string* key : {&line.saveKey, &line.unlockKey, &line.shopRow}) {
            if (key->empty()) continue;
            if (std::find(keys.begin(), keys.end(), *key) != keys.end())
                ctx.Error("/" + line.name, "\"" + *key + "\" is already another line's key");
            keys.push_back(*key);
        }
}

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
        if (!json.is_object())
            ctx.Error("", "expected an object, got " + hw::Describe(json));
        else
            ReadTable(ctx, json, loaded->table);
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

}  // namespace

int UpgradeLine::Saved(hw::PreferenceStore& prefs) const {
    return saveKey.empty() ? 0 : prefs.GetInt(saveKey, 0);
}

bool UpgradeLine::Open(hw::PreferenceStore& prefs) const {
    return unlockKey.empty() || prefs.GetInt(unlockKey, 0) == 1;
}

void UpgradeLine::Unlock(hw::PreferenceStore& prefs) const {
    if (!unlockKey.empty()) prefs.SetInt(unlockKey, 1);
}

float UpgradeLine::Number(int level, std::string_view value) const {
    level = std::clamp(level, 0, static_cast<int>(levels.size()));
    const UpgradeLevel& at = level == 0 ? unbought : levels[static_cast<std::size_t>(level - 1)];
    for (std::size_t i = 0; i < declared.size() && i < at.values.size(); ++i)
        if (declared[i].name == value) return at.values[i];
    return 0;
}

int UpgradeLine::Whole(int level, std::string_view value) const {
    return static_cast<int>(std::lround(Number(level, value)));
}

const UpgradeLevel* UpgradeLine::Sale(int level) const {
    if (level < 1 || level > static_cast<int>(levels.size())) return nullptr;
    return &levels[static_cast<std::size_t>(level - 1)];
}

const UpgradeLine& UpgradeTable::Line(std::string_view name) const {
    for (const UpgradeLine& line : lines)
        if (line.name == name) return line;
    static const UpgradeLine none;
    return none;
}

int UpgradeTable::LineOfRow(std::string_view row) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].shopRow.empty() && lines[i].shopRow == row) return static_cast<int>(i);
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

const UpgradeTable& UpgradeTable::Check(hw::LoadContext& ctx, std::initializer_list<std::string_view> uses) {
    LoadedTable& t = Loaded(ctx.GetWorld());
    // A line that the game's behaviours read and the file lacks breaks the whole table,
    // as any other fault of it does: nothing of it is sold or applied. (A broken table
    // has no lines at all, and has said why.)
    if (t.errors.empty()) {
        for (std::string_view name : uses)
            if (t.table.Line(name).name.empty())
                t.errors.push_back(ctx.GetWorld().Assets().Display(kFile) + ": /" + std::string(name) +
                                   ": a value is required");
        if (!t.errors.empty()) t.table = UpgradeTable{};
    }
    for (const std::string& e : t.errors)
        if (std::find(ctx.Errors().begin(), ctx.Errors().end(), e) == ctx.Errors().end()) ctx.Errors().push_back(e);
    return t.table;
}

}  // namespace game
