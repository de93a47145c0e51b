#include "run/Session.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "run/AutoplayTurn.h"
#include "run/GameWorld.h"
#include "run/Startup.h"
#include "engine/ads/AdNetwork.h"
#include "engine/base/Text.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneBuilder.h"
#include "engine/input/Input.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"
#include "game/ads/AdOverlay.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/core/Constants.h"
#include "game/core/Upgrades.h"
#include "game/replay/ReplaySession.h"
#include "game/replay/SavedProgress.h"

namespace run {

std::optional<game::Replay> Host::ReadReplay(const std::string& path, std::string* error) {
    if (KeepsFiles()) return game::ReadReplayFile(path, HW_VERSION, *error);
    *error = "replays are recorded and played by the desktop program only";
    return std::nullopt;
}

bool Host::WriteReplay(const std::string& path, const game::Replay& replay, std::size_t* bytes,
                       std::string* error) {
    if (!KeepsFiles()) {
        *error = "replays are recorded and played by the desktop program only";
        return false;
    }
    const std::string encoded = game::EncodeReplay(replay);
    *bytes = encoded.size();
    return game::WriteReplayFile(path, encoded, *error);
}

Session::Session(const Options& options, Host& host) : options_(options), host_(host) {}

Session::~Session() = default;

std::unique_ptr<Session> Session::Start(const Options& options, Host& host, int* status) {
    std::unique_ptr<Session> session(new Session(options, host));
    *status = 0;
    if (!session->Open(status)) return nullptr;
    session->StartPlayers();
    // The first frame's real time starts once everything before it is done.
    session->realClock_ = hw::FrameTimer();
    return session;
}

bool Session::Open(int* status) {
    const Options& o = options_;
    // The run ends before its first frame with this exit status.
    auto end = [&](int code) {
        *status = code;
        return false;
    };
    auto report = [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) host_.Report(line);
    };
    // A finger is read as a finger, and only the mouse as the mouse; SDL reads these hints
    // when it starts.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    std::string error;
    if (!o.replay.empty()) {
        replay_ = host_.ReadReplay(o.replay, &error);
        if (!replay_) {
            host_.Report("humanwall: --replay " + hw::Escaped(o.replay) + ": " + error);
            return end(2);
        }
    }
    const uint64_t seed = replay_ ? replay_->seed : o.seed;
    assets_ = std::make_unique<hw::AssetStore>(hw::AssetStore::DefaultRoots(o.assetsDir));
    if (host_.SoundsArriveLater()) assets_->ExpectLater("sounds");
    std::vector<std::string> errors;
    world_ = MakeGameWorld(*assets_, {.seed = seed}, errors);
    hw::World& world = *world_;
    if (o.check) {
        hw::SceneBuilder::CheckAll(
            world, errors, {game::Constants::SCENES.begin(), game::Constants::SCENES.end()});
        CheckMedia(world, errors);
        report(errors);
        // --assets DIR is checked as it is; what it lacks and the game's own data gave (its
        // generated sounds) is named, so that a copy is not thought whole when it is not.
        std::map<std::filesystem::path, std::string> taken;
        for (const auto& [rel, root] : assets_->FromOtherRoots())
            if (!o.assetsDir.empty()) taken[root] += (taken[root].empty() ? "" : ", ") + hw::Escaped(rel);
        for (const auto& [root, files] : taken)
            std::printf("humanwall --check: not in --assets %s, taken from %s: %s\n",
                        Quoted(o.assetsDir).c_str(), Quoted(root.string()).c_str(),
                        files.c_str());
        if (!errors.empty()) {
            host_.Report("humanwall --check: " + std::to_string(errors.size()) + " problem" +
                         (errors.size() == 1 ? "" : "s") + " found");
            return end(2);
        }
        std::printf("humanwall --check: %zu scenes and %zu templates are fine\n",
                    assets_->List("scenes", ".json").size(),
                    assets_->List("templates", ".json").size());
        return end(0);
    }
    if (!errors.empty()) {
        report(errors);
        return end(2);
    }

    // Nothing is created or written before everything that can refuse the run has been asked.
    int levelCount = 0;
    if (int code = CheckBeforeRun(o, world, &levelCount)) return end(code);
    std::string audioNote;
    hw::EngineOptions engine;
    // Sound follows the game's clock; a run that plays faster than it is heard is silent, so
    // that the sound device's pace plays no part in it.
    engine.silentAudio = o.mute || !Watched();
    if (int code = host_.StartEngine(world, engine, &audioNote)) return end(code);

    if (replay_) {
        replayPrefs_ = std::make_unique<hw::MemoryPreferenceStore>();
        game::RestoreProgress(*replayPrefs_, replay_->saved);
        world.SetPrefs(replayPrefs_.get());
    } else {
        if (o.SavesInMemory())
            prefs_ = std::make_unique<hw::MemoryPreferenceStore>();
        else
            prefs_ = host_.OpenSave();
        if (!prefs_) return end(2);
        world.SetPrefs(prefs_.get());
    }
    // Whatever the save holds, the game reads it within what play can reach; a replay's
    // recorded progress is read by the same rule, so it starts as its recording did.
    for (const std::string& line : game::KeepProgressInRange(world.Prefs(), levelCount, game::UpgradeTable::Of(world)))
        host_.Report("humanwall: " + line);
    if (!audioNote.empty()) world.GetLog().Info(audioNote);

    const std::string adsMode = replay_ ? replay_->ads : o.ads;
    const auto fill = hw::ads::AdNetwork::ParseFillMode(adsMode);
    if (!fill) {
        host_.Report("humanwall: --replay " + hw::Escaped(o.replay) + ": damaged: unknown ad mode " +
                     Quoted(adsMode));
        return end(2);
    }
    hw::ads::AdNetwork::Config adConfig;
    adConfig.fill = *fill;
    // Every recorded, replayed or unwatched run answers on the game's own frame clock, so
    // that the same input gives the same run.
    adConfig.threaded = host_.HasThreads() && Watched() && o.record.empty() && !replay_;
    game::InstallAdNetwork(world, adConfig);
    saveWatch_ = std::make_unique<SaveWatch>(world, host_);

    if (o.level && !replay_) world.Prefs().SetInt(game::Constants::LEVEL, *o.level);
    firstScene_ = replay_ ? replay_->firstScene : o.level ? "GamePlay" : "Menu";
    if (!world.LoadSceneNow(firstScene_, &errors)) {
        report(errors);
        return end(2);
    }
    return true;
}

void Session::StartPlayers() {
    const Options& o = options_;
    hw::World& world = *world_;
    // Who reports the battles: the autoplay player; in a replay the same player with
    // its hands off the pointer; in a person's recorded session, or its replay, a watcher.
    const game::Replay* replay = replay_ ? &*replay_ : nullptr;
    const bool autoplays = replay ? replay->autoplay : o.autoplay;
    if (autoplays || replay || !o.record.empty()) {
        game::AutoPlayer::Settings s;
        if (replay) {
            s.shop = replay->shop;
            s.takeVideos = replay->takeVideos;
            s.skill = replay->humanSkill ? game::AutoPlayer::Skill::Human
                                         : game::AutoPlayer::Skill::Perfect;
            s.seed = replay->aimSeed;
            s.handsOff = true;
        } else {
            s.shop = o.autoplayShop != "none";
            // A run that names its ad network means to play with its answers.
            s.takeVideos = o.adsGiven;
            s.skill = o.autoplaySkill == "human" ? game::AutoPlayer::Skill::Human
                                                 : game::AutoPlayer::Skill::Perfect;
            // The perfect player's aim jitter keeps its fixed seed, so its battle lines
            // stay those the level table was tuned by; a person's aim follows --seed.
            if (s.skill == game::AutoPlayer::Skill::Human) s.seed = o.seed;
        }
        s.watchOnly = !autoplays;
        autoplayer_ = std::make_unique<game::AutoPlayer>(world, *world.Get<hw::Input>(), s);
        battleReports_ = autoplayer_->OnBattle.Subscribe([this](const game::BattleReport& r) {
            ++battlesDone_;
            if (recorder_) recorder_->BattleEnded();
            if (replayer_) replayer_->BattleEnded();
            saveWatch_->Check();
            std::printf(
                "battle %d level %d %s score %g coins %g wall %d time %.1f%s\n", r.battle, r.level,
                r.victory     ? "victory"
                : r.abandoned ? "abandoned"
                              : "defeat",
                static_cast<double>(r.score), static_cast<double>(r.coins), r.wall,
                static_cast<double>(r.time), saveWatch_->Failing() ? " progress not saved" : "");
            std::fflush(stdout);
        });
        autoplayTurn_ = std::make_unique<AutoplayTurn>(world, *autoplayer_);
    }

    if (!o.record.empty()) {
        game::Replay header;
        header.version = HW_VERSION;
        header.seed = o.seed;
        header.ads = o.ads;
        header.firstScene = firstScene_;
        header.saved = game::SnapshotProgress(world.Prefs(), game::UpgradeTable::Of(world));
        header.autoplay = o.autoplay;
        header.humanSkill = o.autoplaySkill == "human";
        header.shop = o.autoplayShop != "none";
        header.takeVideos = o.autoplay && o.adsGiven;
        header.aimSeed = o.autoplaySkill == "human" ? o.seed : game::AutoPlayer::Settings{}.seed;
        recorder_ = std::make_unique<game::ReplayRecorder>(world, std::move(header));
    }
    // The reporter takes its turn before the replayed presses (AutoplayTurn::kOrder).
    if (replay) replayer_ = std::make_unique<game::ReplayPlayer>(world, *replay);
    // Last, so that the replay's check and the save watch have seen the frame.
    frameEnd_.emplace(world, hw::FramePhase::FrameEnd, *this, std::numeric_limits<int>::max());
}

bool Session::Watched() const {
    return !options_.headless && host_.FramesPerStep() == 1;
}

bool Session::Step() {
    const float realSeconds = realClock_.Tick();
    if (!ReadEvents()) return false;
    int frames = host_.FramesPerStep();
    float dt = Watched() ? realSeconds : hw::World::kFixedFrame;
    if (replayer_) {
        frames = 1;
        dt = replayer_->FrameTime();
        host_.ReplayFrame(dt);
    }
    // A step ends at the run's last frame, so that it is the frame the step draws.
    const std::optional<int64_t> last = LastFrame();
    if (last) frames = static_cast<int>(std::min<int64_t>(frames, *last - frames_));
    // A headless run draws only the frame it saves, its last.
    const bool shown = !options_.headless || (last && frames_ + frames >= *last);
    world_->Play(frames, dt, shown);
    return !over_;
}

bool Session::ReadEvents() {
    if (replayer_ && replayer_->Done()) return false;
    hw::World& world = *world_;
    hw::Renderer* renderer = world.Get<hw::Renderer>();
    bool running = true;
    SDL_Event ev;
    while (renderer && !options_.headless && SDL_PollEvent(&ev)) {
        const HostEvent seen = host_.ReadEvent(ev);
        if (seen == HostEvent::Quit) running = false;
        if (replayer_) {
            // A replay in a window only shows: the viewer's pointer plays no part.
            renderer->HandleEvent(ev);
            continue;
        }
        if (recorder_ && (seen == HostEvent::Background || hw::SendsToBackground(ev)))
            recorder_->Background();
        if (recorder_ && seen == HostEvent::Foreground) recorder_->Foreground();
        if (seen == HostEvent::Background) world.GoToBackground();
        if (seen == HostEvent::Foreground) world.ComeToForeground();
        hw::HandlePlatformEvent(world, ev);
    }
    if (running && !host_.StillShown()) running = false;
    return running;
}

std::optional<int64_t> Session::LastFrame() const {
    if (replayer_) return static_cast<int64_t>(replayer_->Frames());
    return options_.frames;
}

void Session::FrameEnded(hw::World& world) {
    ++frames_;
    if (!world.LoadErrors().empty()) {
        for (const std::string& line : world.LoadErrors()) host_.Report(line);
        status_ = 2;
        over_ = true;
    } else if (replayer_ && !replayer_->Failure().empty()) {
        host_.Report("humanwall: --replay " + hw::Escaped(options_.replay) + ": " +
                     replayer_->Failure());
        status_ = 1;
        over_ = true;
    } else {
        const std::optional<int64_t> last = LastFrame();
        over_ = (last && frames_ >= *last) || (options_.battles && battlesDone_ >= *options_.battles);
    }
    if (over_) world.EndStep();
}

int Session::Finish() {
    if (status_ != 0) return status_;
    hw::World& world = *world_;
    std::string error;
    if (!options_.screenshot.empty()) {
        hw::Renderer* renderer = world.Get<hw::Renderer>();
        if (!renderer) {
            host_.Report("humanwall: --screenshot needs a renderer");
            return 1;
        }
        if (!renderer->SavePng(options_.screenshot, &error)) {
            host_.Report("humanwall: " + error);
            return 1;
        }
    }
    if (autoplayer_) autoplayer_->PrintSummary(stdout, world.StateHash());
    if (recorder_) {
        std::size_t bytes = 0;
        if (!host_.WriteReplay(options_.record, recorder_->Recording(), &bytes, &error)) {
            host_.Report("humanwall: --record " + hw::Escaped(options_.record) + ": " + error);
            return 1;
        }
        host_.Report("humanwall: recorded " + std::to_string(recorder_->Recording().frames.size()) +
                     " frames to " + hw::Escaped(options_.record) + " (" + std::to_string(bytes) + " bytes)");
    }
    if (replayer_)
        host_.Report("humanwall: replayed " + std::to_string(replayer_->Frames()) + " frames of " +
                     hw::Escaped(options_.replay) + "; the state matched the recording after every one");
    world.UnloadScene();
    return saveWatch_->Finish();
}

}  // namespace run
