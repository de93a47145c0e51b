#include "engine/data/SceneBuilder.h"

#include "engine/data/AssetStore.h"
#include "engine/data/Fields.h"
#include "engine/data/LoadContext.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace hw {

namespace {

bool ReadJson(World& w, std::string_view rel, Json& out, std::vector<std::string>& errors) {
    auto file = w.Assets().Resolve(rel);
    if (!file) {
        errors.push_back(w.Assets().Display(rel) + ": file not found");
        return false;
    }
    return ReadAssetJson(*file, w.Assets().Display(rel), out, errors);
}

void CollectTree(Entity* e, std::vector<Entity*>& out) {
    out.push_back(e);
    for (Entity* c : e->Children()) CollectTree(c, out);
}

const char* const kEntityKeys[] = {"name",       "tag",      "layer",    "active",
                                   "position",   "rotation", "scale",    "components",
                                   "behaviours", "children", "template", "comment"};

std::size_t TreeSize(Entity* e) {
    std::size_t n = 1;
    for (Entity* c : e->Children()) n += TreeSize(c);
    return n;
}

// Every key of an entity object must be one the loader reads: a misspelt one would
// otherwise be dropped in silence.
void CheckEntityKeys(LoadContext& ctx, const Json& j, const std::string& path) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kEntityKeys) known = known || it.key() == k;
        if (!known) ctx.Error(path + "/" + it.key(), "unknown key");
    }
}

// An entity's name; one made from a template may leave it out and keep the template's.
std::string ReadName(LoadContext& ctx, const Json& j, const std::string& path) {
    std::string name;
    if (auto it = j.find("name"); it != j.end() && it->is_string())
        name = it->get<std::string>();
    else if (!j.contains("template"))
        ctx.Error(path + "/name",
                  it == j.end() ? "a name is required" : "expected a string, got " + Describe(*it));
    return name;
}

// What the entity itself holds, apart from its parts: tag, layer, active flag and its
// place. Each is optional and only what is given changes.
void ReadEntityFields(LoadContext& ctx, const Json& j, Entity* e, const std::string& path) {
    World& w = ctx.GetWorld();
    FieldCtx fc{ctx, e, path, {}};
    if (auto it = j.find("tag"); it != j.end()) {
        std::string tag;
        FieldTraits<std::string>::Load(*it, tag, fc.Sub("tag"));
        e->SetTag(tag);
    }
    if (auto it = j.find("layer"); it != j.end()) {
        std::string layer;
        FieldTraits<std::string>::Load(*it, layer, fc.Sub("layer"));
        int index = w.LayerIndex(layer);
        if (index < 0)
            ctx.Error(path + "/layer",
                      "unknown layer " + Describe(*it) + " (layers are listed in physics.json)");
        else
            e->SetLayer(index);
    }
    if (auto it = j.find("active"); it != j.end()) {
        bool active = true;
        FieldTraits<bool>::Load(*it, active, fc.Sub("active"));
        e->SetActive(active);
    }
    Transform& tr = e->GetTransform();
    if (auto it = j.find("position"); it != j.end()) {
        Vec3 p = tr.LocalPosition();
        FieldTraits<Vec3>::Load(*it, p, fc.Sub("position"));
        tr.SetLocalPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        float r = tr.LocalRotation();
        FieldTraits<float>::Load(*it, r, fc.Sub("rotation"));
        tr.SetLocalRotation(r);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        Vec2 s{tr.LocalScale().x, tr.LocalScale().y};
        FieldTraits<Vec2>::Load(*it, s, fc.Sub("scale"));
        tr.SetLocalScale({s.x, s.y, 1});
    }
}

// The "components" list: each an object naming its registered type, with its fields.
void AddComponents(LoadContext& ctx, const Json& list, Entity* e, const std::string& path) {
    if (!list.is_array())
        ctx.Error(path + "/components", "expected a list, got " + Describe(list));
    else if (list.size() > kMaxComponentsPerEntity)
        ctx.Error(path + "/components", "more than " + std::to_string(kMaxComponentsPerEntity) +
                                            " components on one entity");
    for (std::size_t i = 0; list.is_array() && i < std::min(list.size(), kMaxComponentsPerEntity);
         ++i) {
        const Json& cj = list[i];
        std::string cpath = path + "/components/" + std::to_string(i);
        auto type = cj.is_object() ? cj.find("type") : cj.end();
        if (!cj.is_object() || type == cj.end() || !type->is_string()) {
            ctx.Error(cpath, "expected an object with a \"type\"");
            continue;
        }
        Registry::Factory make = Registry::Global().FindComponent(type->get<std::string>());
        if (!make) {
            ctx.Error(cpath + "/type", "unknown component type " + Describe(*type));
            continue;
        }
        Component& c = e->AddComponent(make());
        Fields f(ctx, cj, e, cpath);
        c.Describe(f);
        f.Finish({"type"});
    }
}

// The "behaviours" object: the fields of each behaviour under its class's name.
void AddBehaviours(LoadContext& ctx, const Json& all, Entity* e, const std::string& path) {
    if (!all.is_object())
        ctx.Error(path + "/behaviours", "expected an object, got " + Describe(all));
    if (all.is_object() && all.size() > kMaxComponentsPerEntity)
        ctx.Error(path + "/behaviours", "more than " + std::to_string(kMaxComponentsPerEntity) +
                                            " behaviours on one entity");
    for (auto b = all.begin();
         all.is_object() && all.size() <= kMaxComponentsPerEntity && b != all.end(); ++b) {
        std::string bpath = path + "/behaviours/" + b.key();
        Registry::Factory make = Registry::Global().FindBehaviour(b.key());
        if (!make) {
            ctx.Error(bpath, "unknown behaviour class");
            continue;
        }
        if (!b->is_object()) {
            ctx.Error(bpath, "expected an object of fields, got " + Describe(*b));
            continue;
        }
        Component& c = e->AddComponent(make());
        Fields f(ctx, *b, e, bpath);
        c.Describe(f);
        f.Finish();
    }
}

}  // namespace

Entity* SceneBuilder::Build(LoadContext& ctx, const Json& j, Entity* parent,
                            const std::string& path) {
    // A field reader that asks the JSON library for more than the data holds must not end
    // the program: whatever it throws is a problem of this entity, like any other.
    try {
        return BuildEntity(ctx, j, parent, path);
    } catch (const Json::exception& e) {
        ctx.Error(path, std::string("cannot be read: ") + e.what());
        return nullptr;
    }
}

Entity* SceneBuilder::BuildEntity(LoadContext& ctx, const Json& j, Entity* parent,
                                  const std::string& path) {
    World& w = ctx.GetWorld();
    if (!j.is_object()) {
        ctx.Error(path, "expected an entity object, got " + Describe(j));
        return nullptr;
    }
    CheckEntityKeys(ctx, j, path);
    const std::string name = ReadName(ctx, j, path);

    Entity* e = nullptr;
    if (auto t = j.find("template"); t != j.end()) {
        e = FromTemplate(ctx, j, *t, path);
        if (!e) return nullptr;
        if (!name.empty()) e->SetName(name);
    } else {
        if (!ctx.CountEntities(1, path)) return nullptr;
        e = w.NewEntity(name);
    }
    if (parent) e->SetParent(parent, false);

    ReadEntityFields(ctx, j, e, path);
    if (j.contains("template")) return e;

    if (auto it = j.find("components"); it != j.end()) AddComponents(ctx, *it, e, path);
    if (auto it = j.find("behaviours"); it != j.end()) AddBehaviours(ctx, *it, e, path);
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) ctx.Error(path + "/children", "expected a list, got " + Describe(*it));
        for (std::size_t i = 0; it->is_array() && i < it->size() && ctx.CountEntities(0, path);
             ++i)
            BuildChild(ctx, (*it)[i], e, path + "/children/" + std::to_string(i));
    }
    return e;
}

Entity* SceneBuilder::FromTemplate(LoadContext& ctx, const Json& j, const Json& t,
                                   const std::string& path) {
    if (!t.is_string()) {
        ctx.Error(path + "/template", "expected a template path, got " + Describe(t));
        return nullptr;
    }
    const Prefab* p = ctx.LoadTemplate(t.get<std::string>(), path + "/template");
    if (p && p->loading) {
        // Still being checked: the template contains itself, at any depth, and
        // every clone of it would build clones without end.
        ctx.Error(path + "/template", "template " + Describe(t) + " contains itself");
        return nullptr;
    }
    if (!p || !p->valid) return nullptr;
    for (const char* k : {"components", "behaviours", "children"})
        if (j.contains(k)) ctx.Error(path + "/" + k, "not allowed beside \"template\"");
    World& w = ctx.GetWorld();
    Entity* e = BuildPrefab(w, *p, ctx.Errors());
    if (!e) return nullptr;
    if (!ctx.CountEntities(TreeSize(e), path)) {
        w.DiscardUnlive(e);
        return nullptr;
    }
    return e;
}

// A child entry with "repeat" is built once for each name of the list it names, in its
// place, each named so: the game's data, not the scene file, says how many there are.
void SceneBuilder::BuildChild(LoadContext& ctx, const Json& j, Entity* parent, const std::string& path) {
    auto repeat = j.is_object() ? j.find("repeat") : j.end();
    if (!j.is_object() || repeat == j.end()) {
        Build(ctx, j, parent, path);
        return;
    }
    if (!repeat->is_string()) {
        ctx.Error(path + "/repeat", "expected the name of a list, got " + Describe(*repeat));
        return;
    }
    const Registry::NameList list = Registry::Global().FindNameList(repeat->get<std::string>());
    if (!list) {
        ctx.Error(path + "/repeat", "no list named " + Describe(*repeat));
        return;
    }
    Json one = j;
    one.erase("repeat");
    for (const std::string& name : list(ctx.GetWorld())) {
        one["name"] = name;
        Build(ctx, one, parent, path);
    }
}

Entity* SceneBuilder::BuildPrefab(World& w, const Prefab& p, std::vector<std::string>& errors) {
    LoadContext ctx(w, p.display, errors);
    ctx.SetTemplate(true);
    std::size_t before = errors.size();
    Entity* root = Build(ctx, p.json, nullptr, "");
    if (root) {
        ctx.Roots().push_back(root);
        ctx.ResolveRefs();
    }
    if (errors.size() != before) {
        if (root) w.DiscardUnlive(root);
        return nullptr;
    }
    return root;
}

void SceneBuilder::CheckTemplate(World& w, Prefab& p, std::vector<std::string>& errors) {
    if (Entity* root = BuildPrefab(w, p, errors)) w.DiscardUnlive(root);
}

void SceneBuilder::Finalise(World& w, const std::vector<Entity*>& roots) {
    std::vector<Entity*> all;
    for (Entity* r : roots) CollectTree(r, all);
    for (Entity* e : all)
        for (const auto& c : e->Components()) c->OnLoaded();
    w.MakeLiveAll(roots);
}

Entity* SceneBuilder::Instantiate(World& w, const Prefab& p, Vec3 position, float rotation,
                                  Entity* parent) {
    std::vector<std::string> errors;
    Entity* root = BuildPrefab(w, p, errors);
    if (!root) {
        for (const auto& e : errors) w.GetLog().Error(e);
        return nullptr;
    }
    if (parent) root->SetParent(parent, false);
    root->GetTransform().SetPosition(position);
    root->GetTransform().SetRotation(rotation);
    Finalise(w, {root});
    return root;
}

bool SceneBuilder::LoadScene(World& w, std::string_view name, std::vector<std::string>& errors,
                             bool checkOnly,
                             const std::function<void(const std::vector<Entity*>&)>& inspect) {
    std::string rel = "scenes/" + std::string(name) + ".json";
    Json j;
    if (!ReadJson(w, rel, j, errors)) return false;
    LoadContext ctx(w, w.Assets().Display(rel), errors);
    std::size_t before = errors.size();
    if (!j.is_object() || !j.contains("entities") || !j["entities"].is_array()) {
        ctx.Error("", "expected an object with an \"entities\" list");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "entities" && it.key() != "comment")
            ctx.Error("/" + it.key(), "unknown key");
    const Json& list = j["entities"];
    for (std::size_t i = 0; i < list.size() && ctx.CountEntities(0, ""); ++i)
        if (Entity* e = Build(ctx, list[i], nullptr, "/entities/" + std::to_string(i)))
            ctx.Roots().push_back(e);
    ctx.ResolveRefs();
    if (checkOnly || errors.size() != before) {
        if (inspect && errors.size() == before) inspect(ctx.Roots());
        for (Entity* r : ctx.Roots()) w.DiscardUnlive(r);
        return errors.size() == before;
    }
    Finalise(w, ctx.Roots());
    return true;
}

bool SceneBuilder::CheckAll(World& w, std::vector<std::string>& errors,
                            const std::vector<std::string>& required) {
    std::size_t before = errors.size();
    for (const std::string& scene : required) {
        const std::string rel = "scenes/" + scene + ".json";
        if (!w.Assets().Resolve(rel))
            errors.push_back(w.Assets().Display(rel) + ": file not found (the game loads it)");
    }
    for (const std::string& scene : w.Assets().List("scenes", ".json")) {
        std::string name = scene.substr(7, scene.size() - 7 - 5);
        LoadScene(w, name, errors, true);
    }
    for (const std::string& t : w.Assets().List("templates", ".json")) {
        LoadContext ctx(w, w.Assets().Display(t), errors);
        ctx.LoadTemplate(t, "");
    }
    return errors.size() == before;
}

bool SceneBuilder::LoadLayers(World& w, std::vector<std::string>& errors) {
    Json j;
    if (!w.Assets().Resolve("physics.json")) return true;  // a world without physics data
    if (!ReadJson(w, "physics.json", j, errors)) return false;
    LoadContext ctx(w, w.Assets().Display("physics.json"), errors);
    auto it = j.is_object() ? j.find("layers") : j.end();
    if (it == j.end() || !it->is_array()) {
        ctx.Error("/layers", "expected a list of layer names");
        return false;
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_string()) {
            ctx.Error("/layers/" + std::to_string(i),
                      "expected a string, got " + Describe((*it)[i]));
            return false;
        }
        names.push_back((*it)[i].get<std::string>());
    }
    if (names.empty() || names.size() > 16) {
        ctx.Error("/layers", "expected 1 to 16 layer names");
        return false;
    }
    w.SetLayerNames(std::move(names));
    return true;
}

}  // namespace hw
