// State of loading one scene or template file: where errors go (each names the
// file, the JSON path and what was expected) and the references that are
// resolved once every entity of the file exists.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Json.h"

namespace hw {

class World;
class Entity;
struct Prefab;

class LoadContext {
  public:
    LoadContext(World& world, std::string displayFile, std::vector<std::string>& errors)
        : world_(world), file_(std::move(displayFile)), errors_(errors) {}

    World& GetWorld() const { return world_; }
    const std::string& File() const { return file_; }
    void Error(std::string_view jsonPath, std::string_view message);
    std::size_t ErrorCount() const { return errors_.size(); }
    std::vector<std::string>& Errors() { return errors_; }

    // Entity references: "/A/B" from the file's root (a scene's top level, or the
    // template's root entity), "A/B" below the referring entity, "." itself, ".." up.
    // assign returns an error message, or an empty string when it took the entity.
    using Assign = std::function<std::string(Entity*)>;
    void DeferRef(std::string path, Entity* from, std::string jsonPath, Assign assign);
    void ResolveRefs();
    Entity* ResolvePath(std::string_view path, Entity* from) const;

    // Roots built from this file, in file order.
    std::vector<Entity*>& Roots() { return roots_; }
    bool IsTemplate() const { return isTemplate_; }
    void SetTemplate(bool t) { isTemplate_ = t; }

    // Loads (once) and checks a template referenced from this file.
    const Prefab* LoadTemplate(std::string_view rel, const std::string& jsonPath);

  private:
    struct PendingRef {
        std::string path;
        Entity* from;
        std::string jsonPath;
        Assign assign;
    };
    World& world_;
    std::string file_;
    std::vector<std::string>& errors_;
    std::vector<PendingRef> refs_;
    std::vector<Entity*> roots_;
    bool isTemplate_ = false;
};

// Short text of a JSON value for messages: "three" -> "\"three\"".
std::string Describe(const Json& j);

// Whether the root entity of a template's clones carries the named behaviour (or one of
// "A or B"), following a root that is itself an instance of another template.
bool TemplateRootHolds(LoadContext& ctx, const Prefab& p, std::string_view behaviour);

// Hand-written data never nests this deep; deeper files are refused before parsing,
// because copying, printing and building them all recurse once per level.
inline constexpr int kMaxJsonDepth = 64;
// Reads and parses an asset file; on failure adds "<display>: invalid JSON: ..." to errors.
bool ReadAssetJson(const std::filesystem::path& file, const std::string& display, Json& out,
                   std::vector<std::string>& errors);

}  // namespace hw
