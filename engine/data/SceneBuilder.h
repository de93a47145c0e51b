// Builds entity trees from scene and template files.
//
// Entity format (every key but "name" optional):
//   { "name": "Gunner", "tag": "Untagged", "layer": "Default", "active": true,
//     "position": [x, y], "rotation": degrees, "scale": [sx, sy],
//     "components": [ { "type": "SpriteRenderer", ...fields } ],
//     "behaviours": { "Player": { ...fields } },
//     "children": [ ...entities ] }
// or an instance of a template, placed and renamed:
//   { "template": "templates/rocket_human.json", "name": "Rocket 1", "position": [..] }
// A scene file is { "entities": [ ... ] }; a template file is one entity.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/data/Json.h"

namespace hw {

class World;
class Entity;
class LoadContext;
struct Prefab;

class SceneBuilder {
  public:
    // Loads assets/scenes/<name>.json into the world. With checkOnly the scene is
    // built, checked and dropped again without running any hook; inspect, when given, sees
    // the checked roots before they go.
    static bool LoadScene(World& w, std::string_view name, std::vector<std::string>& errors,
                          bool checkOnly,
                          const std::function<void(const std::vector<Entity*>&)>& inspect = {});
    // Clones a checked template; nullptr (and a log line) if it cannot be built.
    static Entity* Instantiate(World& w, const Prefab& p, Vec3 position, float rotation,
                               Entity* parent);
    // Builds a template once to check it, then drops it.
    static void CheckTemplate(World& w, Prefab& p, std::vector<std::string>& errors);
    // --check: every scene and every template of the asset folders, and each of the named
    // scenes the game loads must be there. The layer names come first (LoadLayers), so that
    // each problem of physics.json is reported once.
    static bool CheckAll(World& w, std::vector<std::string>& errors,
                         const std::vector<std::string>& required = {});
    // Reads the layer names of assets/physics.json into the world.
    static bool LoadLayers(World& w, std::vector<std::string>& errors);

  private:
    static Entity* Build(LoadContext& ctx, const Json& j, Entity* parent, const std::string& path);
    static void BuildChild(LoadContext& ctx, const Json& j, Entity* parent, const std::string& path);
    static Entity* BuildEntity(LoadContext& ctx, const Json& j, Entity* parent,
                               const std::string& path);
    // The clone of the template `t` names, for the entity object `j` that names it; null
    // when the template cannot be used here.
    static Entity* FromTemplate(LoadContext& ctx, const Json& j, const Json& t,
                                const std::string& path);
    static Entity* BuildPrefab(World& w, const Prefab& p, std::vector<std::string>& errors);
    static void Finalise(World& w, const std::vector<Entity*>& roots);
};

}  // namespace hw
