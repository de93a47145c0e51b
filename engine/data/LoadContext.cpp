#include "engine/data/LoadContext.h"

#include <algorithm>

#include "engine/base/Text.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Files.h"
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

// Builds the document while it keeps the JSON path of the value being read, so that a
// syntax error or a number no double holds names where it is, like every other problem.
class PathTrackingSax {
  public:
    explicit PathTrackingSax(Json& out) : dom_(out, false) {}

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& s) {
        return Value() && dom_.number_float(v, s);
    }
    bool string(std::string& v) { return Value() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) {
        Value();
        levels_.push_back({false, 0, {}});
        return dom_.start_object(n);
    }
    bool key(std::string& k) {
        levels_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        levels_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        Value();
        levels_.push_back({true, 0, {}});
        return dom_.start_array(n);
    }
    bool end_array() {
        levels_.pop_back();
        return dom_.end_array();
    }
    bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& e) {
        byte_ = at;
        message_ = e.what();
        // A value that failed (a number no double holds) was not counted yet; a syntax
        // error is named after the last value read.
        if (e.id != 101 && !levels_.empty() && levels_.back().array) ++levels_.back().next;
        return false;
    }

    // "/entities/3/position/0" for the value being read when it stopped.
    std::string Path() const {
        std::string p;
        for (const Level& l : levels_)
            p += "/" + (l.array ? std::to_string(l.next == 0 ? 0 : l.next - 1) : l.key);
        return p;
    }
    const std::string& Message() const { return message_; }
    std::size_t Byte() const { return byte_; }

  private:
    struct Level {
        bool array;
        std::size_t next;
        std::string key;
    };
    bool Value() {
        if (!levels_.empty() && levels_.back().array) ++levels_.back().next;
        return true;
    }
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::vector<Level> levels_;
    std::string message_;
    std::size_t byte_ = 0;
};

bool ParseAssetJson(const std::string& s, const std::string& display, Json& out,
                    std::vector<std::string>& errors) {
    if (s.size() > kMaxAssetFileBytes) {
        errors.push_back(display + ": the file is larger than " +
                         std::to_string(kMaxAssetFileBytes >> 20) + " MiB");
        return false;
    }
    if (NestingDepth(s, kMaxJsonDepth) > kMaxJsonDepth) {
        errors.push_back(display + ": invalid JSON: lists and objects nested deeper than " +
                         std::to_string(kMaxJsonDepth) + " levels");
        return false;
    }
    Json parsed;
    PathTrackingSax sax(parsed);
    bool ok = false;
    try {
        ok = Json::sax_parse(s, &sax);
    } catch (const Json::exception& e) {
        // The handler keeps every error of the parser to itself; this is whatever else the
        // library may throw while it builds the document.
        errors.push_back(display + ": invalid JSON at " + (sax.Path().empty() ? "/" : sax.Path()) +
                         ": " + e.what());
        return false;
    }
    if (!ok) {
        errors.push_back(display + ": invalid JSON at " + (sax.Path().empty() ? "/" : sax.Path()) +
                         " (byte " + std::to_string(sax.Byte()) + "): " + sax.Message());
        return false;
    }
    out = std::move(parsed);
    return true;
}

bool ReadAssetJson(const std::filesystem::path& file, const std::string& display, Json& out,
                   std::vector<std::string>& errors) {
    std::string text, why;
    if (!ReadWholeFile(file, kMaxAssetFileBytes, text, why)) {
        errors.push_back(display + ": " + why);
        return false;
    }
    return ParseAssetJson(text, display, out, errors);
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

LoadContext::~LoadContext() {
    if (unshown_)
        errors_.push_back(file_ + ": " + std::to_string(unshown_) + " more problem" +
                          (unshown_ == 1 ? "" : "s") + " not listed");
}

bool LoadContext::CountEntities(std::size_t n, const std::string& jsonPath) {
    const bool wasOver = entities_ > kMaxEntitiesPerFile;
    entities_ += n;
    if (entities_ <= kMaxEntitiesPerFile) return true;
    if (!wasOver)
        Error(jsonPath, "more than " + std::to_string(kMaxEntitiesPerFile) +
                            " entities in one file (templates' clones included)");
    return false;
}

void LoadContext::Error(std::string_view jsonPath, std::string_view message) {
    if (shown_ >= kMaxErrorsPerFile) {
        ++unshown_;
        return;
    }
    ++shown_;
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
            Error(r.jsonPath, "no entity at path " + Quoted(r.path));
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
        Error(jsonPath, "no template file " + Quoted(rel));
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
