#include "app/Save.h"

#include <filesystem>

#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PrefsPath.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace app {

std::optional<std::filesystem::path> SaveFile(const run::Options& o) {
    if (o.SavesInMemory()) return std::nullopt;
    return o.prefsPath.empty() ? hw::DefaultPrefsPath() : std::filesystem::path(o.prefsPath);
}

std::unique_ptr<hw::PreferenceStore> OpenSave(const run::Options& o, std::string* error) {
    const auto path = SaveFile(o);
    if (!path) return std::make_unique<hw::MemoryPreferenceStore>();
    return hw::SqlitePreferenceStore::Open(*path, error);
}

}  // namespace app
