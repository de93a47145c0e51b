#include "engine/data/LoadContext.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/data/AssetStore.h"
#include "engine/data/SceneBuilder.h"
#include "engine/scene/World.h"

namespace hw {

std::string Describe(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

namespace {
// The deepest nesting of arrays and objects in a JSON text, counted up to limit + 1.
int NestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}
}  // namespace

bool ReadAssetJson(const std::filesystem::path& file, const std::string& display, Json& out,
                   std::vector<std::string>& errors) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (NestingDepth(s, kMaxJsonDepth) > kMaxJsonDepth) {
        errors.push_back(display + ": invalid JSON: lists and objects nested deeper than " +
                         std::to_string(kMaxJsonDepth) + " levels");
        return false;
    }
    try {
        out = Json::parse(s);
    } catch (const Json::parse_error& e) {
        errors.push_back(display + ": invalid JSON: " + e.what());
        return false;
    }
    return true;
}

bool TemplateRootHolds(LoadContext& ctx, const Prefab& p, std::string_view behaviour) {
    const Prefab* at = &p;
    // A chain of templates that are instances of each other ends at one that has
    // its own behaviours; a loop in it has its own error.
    for (int hop = 0; at && hop < 16; ++hop) {
        const Json& root = at->json;
        if (!root.is_object()) return false;
        if (auto b = root.find("behaviours"); b != root.end() && b->is_object()) {
            // "A or B": any one of them will do.
            for (std::string_view rest = behaviour;;) {
                const std::size_t cut = rest.find(" or ");
                if (b->contains(rest.substr(0, cut))) return true;
                if (cut == std::string_view::npos) return false;
                rest.remove_prefix(cut + 4);
            }
        }
        auto t = root.find("template");
        if (t == root.end() || !t->is_string()) return false;
        at = ctx.GetWorld().Assets().FindPrefab(t->get<std::string>());
    }
    return false;
}

void LoadContext::Error(std::string_view jsonPath, std::string_view message) {
    std::string line =
        file_ + ": " + std::string(jsonPath.empty() ? "/" : jsonPath) + ": " + std::string(message);
    errors_.push_back(std::move(line));
}

void LoadContext::DeferRef(std::string path, Entity* from, std::string jsonPath, Assign assign) {
    refs_.push_back({std::move(path), from, std::move(jsonPath), std::move(assign)});
}

Entity* LoadContext::ResolvePath(std::string_view path, Entity* from) const {
    if (path.empty()) return nullptr;
    if (path.front() != '/') return from ? from->FindPath(path) : nullptr;
    path.remove_prefix(1);
    if (isTemplate_) {
        if (roots_.empty()) return nullptr;
        return roots_.front()->FindPath(path);
    }
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Entity* r : roots_)
        if (r->Name() == head) return r->FindPath(rest);
    return nullptr;
}

void LoadContext::ResolveRefs() {
    for (auto& r : refs_) {
        Entity* e = ResolvePath(r.path, r.from);
        if (!e) {
            Error(r.jsonPath, "no entity at path \"" + r.path + "\"");
            continue;
        }
        std::string err = r.assign(e);
        if (!err.empty()) Error(r.jsonPath, err);
    }
    refs_.clear();
}

const Prefab* LoadContext::LoadTemplate(std::string_view rel, const std::string& jsonPath) {
    AssetStore& assets = world_.Assets();
    if (Prefab* p = assets.FindPrefab(rel)) return p;
    auto file = assets.Resolve(rel);
    if (!file || !std::string_view(rel).starts_with("templates/")) {
        Error(jsonPath, "no template file \"" + std::string(rel) + "\"");
        return nullptr;
    }
    Prefab& p = assets.AddPrefab(std::string(rel));
    if (!ReadAssetJson(*file, p.display, p.json, errors_)) return &p;
    p.loading = true;
    std::size_t before = errors_.size();
    SceneBuilder::CheckTemplate(world_, p, errors_);
    p.loading = false;
    p.valid = errors_.size() == before;
    return &p;
}

}  // namespace hw
