#include "engine/audio/AudioClip.h"

#include "engine/data/AssetStore.h"
#include "engine/data/Files.h"
#include "engine/scene/World.h"

namespace hw {

namespace {

// Reads a sound file whole and its header; the error names the file.
bool ReadClip(const AssetStore& store, const std::string& path, const std::filesystem::path& file,
              SoundInfo& info, std::string& bytes, std::string& error) {
    std::string why;
    if (ReadWholeFile(file, kMaxSoundFileBytes, bytes, why) &&
        ReadSoundInfo(path, bytes, info, why))
        return true;
    error = "cannot load sound " + store.Display(path) + ": " + why;
    return false;
}

}  // namespace

bool AudioClip::Arrive(World& world) {
    if (state_ != State::Pending) return state_ == State::Ready;
    AssetStore& store = world.Assets();
    auto file = store.Resolve(path_);
    if (!file) return false;
    std::string error;
    if (!ReadClip(store, path_, *file, info_, bytes_, error)) {
        // The host writes a file whole, so one that fails now stays as it is.
        world.GetLog().Error(error);
        state_ = State::Broken;
        bytes_.clear();
        return false;
    }
    file_ = *file;
    state_ = State::Ready;
    return true;
}

AudioClip* AssetTraits<AudioClip>::Load(World& world, const std::string& path, std::string& error) {
    AssetStore& store = world.Assets();
    if (AudioClip* cached = store.Find<AudioClip>(path)) return cached;
    auto file = store.Resolve(path);
    if (!file) {
        if (store.ComesLater(path)) return store.Put(path, std::make_unique<AudioClip>(path));
        error = "sound '" + path + "' is not in the asset folders";
        return nullptr;
    }
    SoundInfo info;
    std::string bytes;
    if (!ReadClip(store, path, *file, info, bytes, error)) return nullptr;
    return store.Put(path, std::make_unique<AudioClip>(path, *file, info, std::move(bytes)));
}

}  // namespace hw
