#include "engine/data/AssetStore.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "engine/base/Text.h"

namespace hw {

namespace fs = std::filesystem;

AssetStore::AssetStore(std::vector<AssetRoot> roots) : roots_(std::move(roots)) {}

bool AssetRoot::Holds(std::string_view rel) const {
    return only.empty() || (rel.starts_with(only) && rel.size() > only.size() && rel[only.size()] == '/');
}

namespace {
fs::path SelfExecutable() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? fs::path(std::string(buf, static_cast<std::size_t>(n))) : fs::path();
}
}  // namespace

std::vector<AssetRoot> AssetStore::DefaultRoots(const fs::path& assetsDir) {
    return RootsFor(assetsDir, SelfExecutable());
}

std::vector<AssetRoot> AssetStore::RootsFor(const fs::path& assetsDir, const fs::path& executable) {
    std::error_code ec;
    auto hasScenes = [&](const fs::path& dir) { return fs::is_directory(dir / "scenes", ec); };
    const fs::path bin = executable.parent_path();
    // Installed: the data folder is found from the binary, so the tree works wherever it
    // is unpacked or moved. It holds the generated sounds too.
    fs::path installed;
    if (!executable.empty()) {
        installed = (bin / HW_DATA_FROM_BIN).lexically_normal();
        if (!hasScenes(installed)) installed.clear();
    }
    const fs::path sounds = installed.empty() ? fs::path(HW_GENERATED_ASSETS) : installed;
    if (!assetsDir.empty()) {
        std::vector<AssetRoot> roots = {AssetRoot(assetsDir)};
        if (!fs::is_directory(assetsDir / "sounds", ec)) roots.emplace_back(sounds, "sounds");
        return roots;
    }
    if (!installed.empty()) return {AssetRoot(installed)};
    // A build folder: the source tree's assets (or a copy beside the binary) and the
    // sounds this build generated.
    std::vector<AssetRoot> roots;
    if (!executable.empty() && hasScenes(bin / "assets")) roots.emplace_back(bin / "assets");
    roots.emplace_back(HW_SOURCE_ASSETS);
    roots.emplace_back(HW_GENERATED_ASSETS);
    return roots;
}

namespace {
// Asset paths stay inside the asset roots: no absolute paths, no "..".
bool InsideTheRoots(const fs::path& r) {
    if (r.empty() || r.is_absolute()) return false;
    for (const auto& part : r)
        if (part == "..") return false;
    return true;
}
}  // namespace

bool AssetStore::ComesLater(std::string_view rel) const {
    if (!InsideTheRoots(fs::path(rel))) return false;
    return std::any_of(later_.begin(), later_.end(),
                       [&](const std::string& folder) { return AssetRoot(fs::path(), folder).Holds(rel); });
}

std::optional<fs::path> AssetStore::Resolve(std::string_view rel) const {
    fs::path r(rel);
    if (!InsideTheRoots(r)) return std::nullopt;
    std::error_code ec;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (!roots_[i].Holds(rel)) continue;
        fs::path p = roots_[i].dir / r;
        if (!fs::is_regular_file(p, ec)) continue;
        if (i > 0 && !fromOtherRoots_.contains(rel))
            fromOtherRoots_.emplace(std::string(rel), roots_[i].dir);
        return p;
    }
    return std::nullopt;
}

std::string AssetStore::Display(std::string_view rel) const {
    fs::path p = roots_.empty() ? fs::path(rel) : roots_.front().dir / fs::path(rel);
    if (auto found = Resolve(rel)) p = *found;
    std::error_code ec;
    fs::path shown = fs::proximate(p, ec);
    // A name comes from the data itself (a template a scene names): kept on one line.
    if (ec || shown.empty() || *shown.begin() == "..") return Escaped(p.string());
    return Escaped(shown.string());
}

std::vector<std::string> AssetStore::List(std::string_view folder, std::string_view ext) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& root : roots_) {
        if (!root.Holds(std::string(folder) + "/")) continue;
        fs::path dir = root.dir / fs::path(folder);
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& f : fs::directory_iterator(dir, ec))
            if (f.is_regular_file() && f.path().extension() == ext)
                out.push_back(std::string(folder) + "/" + f.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

Prefab* AssetStore::FindPrefab(std::string_view rel) {
    auto it = prefabs_.find(rel);
    return it == prefabs_.end() ? nullptr : it->second.get();
}

Prefab& AssetStore::AddPrefab(std::string rel) {
    auto p = std::make_unique<Prefab>();
    p->path = rel;
    p->display = Display(rel);
    Prefab& ref = *p;
    prefabs_[std::move(rel)] = std::move(p);
    return ref;
}

}  // namespace hw
