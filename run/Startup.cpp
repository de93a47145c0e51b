/*
 * Tests the game's data before a run and follows its saving during one. CheckBeforeRun builds the
 * listed scenes, gathers their problems in one list and prints them together, so a refusal with
 * status 2 shows them all at once. CheckMedia only appends to its caller's list and prints
 * nothing. SaveWatch remembers in failing_ what it last saw of the save, so its look at each
 * frame's end and direct calls of Check speak only when that changes; its Finish turns progress
 * still unsaved into the exit status.
 */
#include "run/Startup.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneBuilder.h"
#include "engine/render/Sprite.h"
#include "engine/ui/FontCache.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Entity.h"
#include "engine/scene/World.h"
#include "game/ads/AdOverlay.h"
#include "game/battle/GameController.h"
#include "game/core/Constants.h"
#include "run/Session.h"

namespace run {

namespace {

// Searches depth first, a parent before its children, and stops at the first controller found. 0
// means that this branch gave no levels, so the search goes on with the next sibling.
int LevelsIn(const std::vector<hw::Entity*>& entities) {
    for (hw::Entity* e : entities) {
        if (auto* gc = e->GetBehaviour<game::GameController>()) return gc->LevelCount();
        if (int n = LevelsIn(e->Children())) return n;
    }
    return 0;
}

}  // namespace

namespace {
// A file that a scene or template names was reported with the field that names it already.
void AddOnce(std::vector<std::string>& errors, std::string line) {
    // Compares endings because the earlier report may put the field's name before the same text;
    // so the longer line has to be in the list first.
    for (const std::string& e : errors)
        if (e.ends_with(line)) return;
    errors.push_back(std::move(line));
}
}  // namespace

void CheckMedia(hw::World& world, std::vector<std::string>& errors) {
    hw::AssetStore& assets = world.Assets();
    for (const std::string& rel : assets.List("sprites", ".svg")) {
        std::string error;
        const hw::Sprite* sprite = hw::AssetTraits<hw::Sprite>::Load(world, rel, error);
        if (!sprite) {
            AddOnce(errors, error);
            continue;
        }
        const hw::Vec2 size = sprite->NativePixels();
        // Rounds up so that no part of a pixel is lost, and keeps each side within 1 to 4096: 20.3
        // becomes 21, 0 becomes 1 and 9000 becomes 4096.
        const int w = std::clamp(static_cast<int>(std::ceil(size.x)), 1, 4096);
        const int h = std::clamp(static_cast<int>(std::ceil(size.y)), 1, 4096);
        const std::string svg = sprite->SizedSvg(w, h);
        // The stream reads svg's own bytes without copying them, so svg must live until the stream
        // is closed. The image loader leaves the closing to this code.
        SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
        SDL_Surface* raster = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!raster)
            errors.push_back("sprite \"" + assets.Display(rel) + "\" cannot be drawn (" +
                             IMG_GetError() + ")");
        SDL_FreeSurface(raster);
    }
    std::vector<const hw::AudioClip*> clips;
    for (const char* kind : {".ogg", ".wav"})
        for (const std::string& rel : assets.List("sounds", kind)) {
            std::string error;
            const hw::AudioClip* clip = hw::AssetTraits<hw::AudioClip>::Load(world, rel, error);
            if (clip)
                clips.push_back(clip);
            else
                AddOnce(errors, error);
        }
    // The clips are decoded together after the loop; those that failed to load were reported above
    // and are not among them.
    for (std::string& problem : hw::AudioSystem::CheckDecoding(world, clips))
        errors.push_back(std::move(problem));
    for (std::string& problem : hw::FontCache::Of(world).Check()) errors.push_back(problem);
}

int CheckBeforeRun(const Options& o, hw::World& world, int* levelCount) {
    // Every scene the game switches to is built once, unseen, so that a damaged asset folder
    // ends the run here rather than after the save was made or in the middle of a battle.
    std::vector<std::string> errors;
    int levels = 0;
    for (std::string_view scene : game::Constants::SCENES)
        hw::SceneBuilder::LoadScene(world, scene, errors, true,
                                    [&](const std::vector<hw::Entity*>& roots) {
                                        // A scene without a controller gives 0 and must not wipe
                                        // out the count found in another scene.
                                        if (int n = LevelsIn(roots)) levels = n;
                                    });
    // Without its fonts the game runs with no text at all.
    for (std::string& problem : hw::FontCache::Of(world).Check()) errors.push_back(problem);
    // Comes before the level test, since a battle scene that could not be built may leave levels
    // at 0 and make the allowed range meaningless.
    if (!errors.empty()) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 2;
    }
    // With 15 levels, --level 16 is refused and 15 passes; without --level nothing is tested.
    if (o.level && (*o.level < 1 || *o.level > levels)) {
        std::fprintf(stderr, "humanwall: --level expects a level from 1 to %d, got %d\n", levels,
                     *o.level);
        return 2;
    }
    if (levelCount) *levelCount = levels;
    return 0;
}

// The overlay is looked up once, here, so it must already be in the world to show notices; without
// one it stays null and the notices are skipped.
SaveWatch::SaveWatch(hw::World& world, Host& host)
    : FrameSystem(world, hw::FramePhase::FrameEnd),
      prefs_(world.Prefs()),
      host_(host),
      overlay_(world.Get<game::AdOverlay>()) {}

void SaveWatch::Check() {
    const bool failing = prefs_.Unsaved();
    // While saving keeps failing, later calls return here, so one spell of failure gives one
    // report however many frames it lasts.
    if (failing == failing_) return;
    failing_ = failing;
    if (failing) {
        std::fprintf(stderr,
                     "humanwall: progress could not be saved: %s; it is tried again at the next "
                     "save\n",
                     prefs_.UnsavedReason().c_str());
        if (overlay_) overlay_->SetNotice("Progress not saved; retried at the next save");
        host_.SaveFailing(prefs_.UnsavedReason());
    } else {
        std::fprintf(stderr, "humanwall: progress is saved again\n");
        if (overlay_) overlay_->SetNotice("");
    }
}

int SaveWatch::Finish() {
    // Reports a change since the last look before the final try.
    Check();
    // Flush runs only when something is unsaved; if it succeeds, the run still ends with 0.
    if (!prefs_.Unsaved() || prefs_.Flush()) return 0;
    std::fprintf(stderr, "humanwall: the last progress was not saved: %s\n",
                 prefs_.UnsavedReason().c_str());
    return 1;
}

}  // namespace run
