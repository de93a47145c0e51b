// A world over a temporary asset folder, for engine tests that load JSON.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/AssetStore.h"
#include "engine/scene/World.h"
#include "tests/support/FreshDir.h"

namespace hw::test {

class TempAssets {
  public:
    TempAssets() {
        dir_ = FreshTempDir("hw-core");
    }
    ~TempAssets() { std::filesystem::remove_all(dir_); }
    void Write(const std::string& rel, const std::string& text) {
        auto p = dir_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    const std::filesystem::path& Dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

struct CoreWorld {
    TempAssets files;
    AssetStore assets{{files.Dir()}};
    World world{assets};
    CoreWorld() { world.GetLog().SetEcho(false); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(1.0f / 60);
    }
};

}  // namespace hw::test
