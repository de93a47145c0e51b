// Finds asset files under the asset roots and caches what was loaded from
// them, by path, so every asset is read once.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/data/Template.h"

namespace hw {

// A folder the game's data is looked for in; only, when given, limits it to one of its
// folders ("sounds").
struct AssetRoot {
    AssetRoot(std::filesystem::path d, std::string o = {}) : dir(std::move(d)), only(std::move(o)) {}
    AssetRoot(const char* d) : dir(d) {}
    std::filesystem::path dir;
    std::string only;
    bool Holds(std::string_view rel) const;
    friend bool operator==(const AssetRoot&, const AssetRoot&) = default;
};

class AssetStore {
  public:
    explicit AssetStore(std::vector<AssetRoot> roots);
    // Where the game's own data lives, for the running binary (see RootsFor).
    static std::vector<AssetRoot> DefaultRoots(const std::filesystem::path& assetsDir);
    // --assets DIR alone when given, so that a copy of the data is checked and played as it
    // is; only its sounds, which the build makes and the source folder does not hold, come
    // from the game's own when DIR has no sounds folder. Else, for an installed binary, the
    // data folder at HW_DATA_FROM_BIN from the binary's folder (e.g. bin/../share/humanwall);
    // else, in a build folder, an assets folder beside the binary or the source tree, and
    // the build's generated sounds.
    static std::vector<AssetRoot> RootsFor(const std::filesystem::path& assetsDir,
                                           const std::filesystem::path& executable);

    std::optional<std::filesystem::path> Resolve(std::string_view rel) const;
    // How messages name an asset file: the path under the first root, as given.
    std::string Display(std::string_view rel) const;
    const std::vector<AssetRoot>& Roots() const { return roots_; }
    // Every file under <root>/<folder> with that extension, as asset paths, sorted.
    std::vector<std::string> List(std::string_view folder, std::string_view ext) const;
    // The asset paths found so far in a root other than the first, with the root each came
    // from: what a check of --assets DIR took from elsewhere.
    const std::map<std::string, std::filesystem::path, std::less<>>& FromOtherRoots() const {
        return fromOtherRoots_;
    }

    // Files under `folder` ("sounds") may be written after the run has started, as a page
    // writes the sounds it fetches after its first frame: an asset there that is not there
    // yet may be loaded as one to come (each kind of asset says whether it can be).
    void ExpectLater(std::string folder) { later_.push_back(std::move(folder)); }
    // Whether rel is an asset path inside a folder given to ExpectLater.
    bool ComesLater(std::string_view rel) const;

    Prefab* FindPrefab(std::string_view rel);
    Prefab& AddPrefab(std::string rel);

    template <class T>
    T* Find(std::string_view key) const {
        auto it = cache_.find(Key(typeid(T), key));
        return it == cache_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T* Put(std::string_view key, std::unique_ptr<T> value) {
        T* raw = value.get();
        cache_[Key(typeid(T), key)] = std::shared_ptr<void>(std::move(value));
        return raw;
    }
    // Drops every cached object of type T (e.g. textures of a renderer going away).
    template <class T>
    void Clear() {
        std::string prefix = std::string(typeid(T).name()) + "|";
        std::erase_if(cache_, [&](const auto& kv) { return kv.first.rfind(prefix, 0) == 0; });
    }

  private:
    static std::string Key(const std::type_info& t, std::string_view key) {
        return std::string(t.name()) + "|" + std::string(key);
    }
    std::vector<AssetRoot> roots_;
    std::vector<std::string> later_;
    mutable std::map<std::string, std::filesystem::path, std::less<>> fromOtherRoots_;
    std::map<std::string, std::unique_ptr<Prefab>, std::less<>> prefabs_;
    std::map<std::string, std::shared_ptr<void>, std::less<>> cache_;
};

}  // namespace hw
