#include "game/autoplay/AutoPlayer.h"

#include "game/autoplay/AutoShopper.h"
#include "game/screens/Menu.h"

#include <cmath>

#include "engine/ads/AdNetwork.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenLayout.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/battle/GameController.h"
#include "game/combat/Player.h"
#include "game/combat/SingleCoin.h"
#include "game/core/Constants.h"
#include "game/core/Upgrades.h"
#include "game/enemies/Hittable.h"
#include "game/screens/UIManager.h"

namespace game {

namespace {
// A full-screen ad is closed after about this many frames, as a player would.
constexpr int kAdFrames = 45;
// Where a press goes when the target itself lies under a button: the press
// belongs to the play field, and the pointer then moves onto the target.
constexpr hw::Vec2 kSafePress{330, 260};
constexpr float kMargin = 8;
}  // namespace

AutoPlayer::AutoPlayer(hw::World& world, hw::Input& input, Settings settings)
    : world_(world),
      input_(input),
      settings_(settings),
      rng_(settings.seed),
      finger_(settings.seed) {}

void AutoPlayer::Update(bool covering) {
    if (covering && settings_.watchOnly) return;
    if (covering) {
        // The scene gets no input now; a press held when the ad opened is cancelled.
        down_ = false;
        clicking_ = false;
        step_ = Step::Idle;
        if (++coverFrames_ >= kAdFrames)
            if (auto* network = world_.Get<hw::ads::AdNetwork>())
                if (const hw::ads::Showing* s = network->Current(); s && s->Closable()) {
                    network->CloseCurrent();
                    coverFrames_ = 0;
                }
        return;
    }
    coverFrames_ = 0;
    if (world_.SceneFrames() == 0) NewScene();
    if (settings_.watchOnly) {
        if (inBattle_)
            if (GameController* gc = world_.Get<GameController>(); gc && gc->HadFirstFrame())
                WatchBattle(*gc);
        return;
    }

    if (clicking_) {
        switch (step_) {
            case Step::Release:
                Up(input_.Position());
                down_ = false;
                step_ = Step::Press;
                break;
            case Step::Press:
                Down(clickAt_);
                step_ = Step::Lift;
                break;
            case Step::Lift:
            case Step::Idle:
                Up(clickAt_);
                step_ = Step::Idle;
                clicking_ = false;
                // Let the click's effect (a board closing, a scene loading) show first.
                waitFrames_ = 2;
                break;
        }
        return;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (inBattle_)
        PlayBattle();
    else
        PlayMenu();
}

void AutoPlayer::NewScene() {
    buttons_.clear();
    for (const auto& e : world_.Entities())
        if (!e->IsRemoved())
            if (auto* b = e->GetComponent<hw::Button>()) buttons_.push_back(b);
    player_ = nullptr;
    for (Player* p : world_.FindBehaviours<Player>()) player_ = p;
    down_ = false;
    clicking_ = false;
    step_ = Step::Idle;
    waitFrames_ = 0;
    sceneStart_ = world_.Clock().Now();
    videoDone_ = false;
    aimed_ = nullptr;
    reaching_ = nullptr;
    finger_.Place(kSafePress);
    inBattle_ = world_.SceneName() == Constants::GamePlay;
    if (reportPending_) FinishReport();
    if (inBattle_) BeginReport();
}

// ---------------------------------------------------------------- reports

void AutoPlayer::BeginReport() {
    current_ = {};
    current_.battle = static_cast<int>(reports_.size()) + 1;
    battleStart_ = world_.Clock().Now();
    levelKnown_ = false;
    reportOpen_ = true;
    gaveUp_ = false;
}

void AutoPlayer::FinishReport() {
    reportPending_ = false;
    hw::PreferenceStore& prefs = world_.Prefs();
    current_.score = prefs.GetFloat(Constants::SCORE, 0);
    current_.coins = prefs.GetFloat(Constants::COIN, 0);
    reports_.push_back(current_);
    OnBattle.Raise(current_);
}

void AutoPlayer::PrintSummary(std::FILE* out, uint32_t stateHash) const {
    int wins = 0, best = 0;
    float time = 0;
    for (const BattleReport& r : reports_) {
        wins += r.victory ? 1 : 0;
        if (r.victory && r.level > best) best = r.level;
        time += r.time;
    }
    const BattleReport last = reports_.empty() ? BattleReport{} : reports_.back();
    std::fprintf(
        out,
        "summary battles %d victories %d defeats %d best level %d score %g coins %g time %.1f "
        "hash %08x\n",
        static_cast<int>(reports_.size()), wins, static_cast<int>(reports_.size()) - wins, best,
        static_cast<double>(last.score), static_cast<double>(last.coins),
        static_cast<double>(time), static_cast<unsigned>(stateHash));
}

// ---------------------------------------------------------------- the menu

void AutoPlayer::PlayMenu() {
    LetGo();
    if (settings_.takeVideos && TakeVideo()) return;
    // Between battles: spend the coins by the fixed rule, one level a frame.
    if (settings_.shop) {
        if (!world_.Get<Menu>() || !world_.Get<Menu>()->HadFirstFrame()) return;  // the menu has not read the store yet
        if (AutoShopper::BuyOne(*world_.Get<Menu>())) return;
    }
    // The main menu's play button; from any other board, the way back to it.
    if (ClickOp("PlayGame")) return;
    ClickOp("BackToMenu");
}

bool AutoPlayer::TakeVideo() {
    if (videoDone_) return false;
    const Menu* menu = world_.Get<Menu>();
    if (!menu || !menu->HadFirstFrame()) return true;
    hw::ads::AdNetwork* network = world_.Get<hw::ads::AdNetwork>();
    if (network && network->RewardBasedVideo().IsLoaded()) {
        videoDone_ = true;
        return ClickOp("ViewRewardVideo");
    }
    if (network && world_.Clock().Now() - sceneStart_ < kVideoWait) return true;
    videoDone_ = true;
    return false;
}

// ---------------------------------------------------------------- the battle

void AutoPlayer::PlayBattle() {
    GameController* gc = world_.Get<GameController>();
    UIManager* ui = world_.Get<UIManager>();
    if (!gc || !ui || !gc->HadFirstFrame()) return;
    if (WatchBattle(*gc)) {
        ClickOp("BackToMenu", 0);
        return;
    }
    if (ClickOp("CheckTutorial")) return;
    if (!gaveUp_ && world_.Clock().Now() - battleStart_ > settings_.giveUpAfter) {
        gaveUp_ = true;
        ClickOp("PauseGame");
        return;
    }

    const Target enemy = NearestEnemy();
    hw::PreferenceStore& prefs = world_.Prefs();
    const UpgradeTable& upgrades = UpgradeTable::Of(world_);
    const bool hurt = gc->WallHP() < 60;
    const bool missile = enemy.count >= (hurt ? 1 : 3) && !ui->MissileCoolingDown() &&
                         upgrades.Line("missileRain").Open(prefs);
    const bool grenade = enemy.count >= 1 && !ui->GrenadeCoolingDown() && gc->grenade &&
                         !gc->grenade->ActiveSelf() &&
                         upgrades.Line("grenade").Open(prefs);
    if (settings_.skill == Skill::Human) {
        PlayBattleAsHuman(enemy, missile, grenade);
        return;
    }
    if (missile && ClickOp("MissileAttack")) return;
    if (grenade && ClickOp("GrenadeAttack")) return;

    // Between two shots the finger sweeps over a coin; at the shot it is on the enemy.
    hw::Vec2 coin;
    const bool haveCoin = CoinToCollect(coin);
    const float frame = 1.5f / 60.0f;
    const bool shotComing = !player_ || player_->NextFire() <= world_.Clock().Now() + frame;
    if (haveCoin && (!enemy.found || !shotComing)) {
        Hold(coin);
    } else if (enemy.found) {
        // A little jitter, so that a row of enemies is not always hit at the same spot.
        const float jx = rng_.Range(-4.0f, 4.0f), jy = rng_.Range(-4.0f, 4.0f);
        Hold({enemy.screen.x + jx, enemy.screen.y + jy});
    } else {
        LetGo();
    }
}

void AutoPlayer::PlayBattleAsHuman(const Target& nearest, bool missile, bool grenade) {
    const float now = world_.Clock().Now();
    // A special attack: lift the finger, travel to the button, and press it once there.
    if (!reaching_ && (missile || grenade)) {
        reaching_ = missile ? "MissileAttack" : "GrenadeAttack";
        LetGo();
        finger_.Turn(now);
        aimed_ = nullptr;
    }
    if (reaching_) {
        hw::Button* b = FindButton(reaching_, -1);
        if (!b) {
            reaching_ = nullptr;
            return;
        }
        const hw::Rect r = OnField(*b);
        const hw::Vec2 p = finger_.Follow(now, {r.x + r.w / 2, r.y + r.h / 2}, {});
        if (finger_.Landed() && hw::RectContains(r, p)) {
            ClickOp(reaching_);
            reaching_ = nullptr;
            finger_.Turn(now);
        }
        return;
    }

    hw::Vec2 screen;
    if (nearest.found) {
        FollowTarget(TargetAlive(aimed_, false, screen) ? aimed_ : nullptr, screen, nearest);
        return;
    }
    // Coins are swept only once no enemy is left on the field.
    const SingleCoin* coin = nullptr;
    if (TargetAlive(aimed_, true, screen)) {
        FollowTarget(aimed_, screen, {});
        return;
    }
    if (CoinToCollect(screen, &coin)) {
        Target t;
        t.found = true;
        t.screen = screen;
        t.id = coin;
        FollowTarget(nullptr, screen, t);
        return;
    }
    aimed_ = nullptr;
    LetGo();
}

void AutoPlayer::FollowTarget(const void* id, hw::Vec2 screen, const Target& next) {
    const float now = world_.Clock().Now();
    if (!id || id != aimed_) {
        // One target at a time: the next one is looked at only once this one is gone.
        aimed_ = next.id;
        screen = next.screen;
        aimedVelocity_ = {};
        aimedAt_ = screen;
        aimedSeen_ = now;
        finger_.Turn(now);
    } else if (now > aimedSeen_) {
        aimedVelocity_ = (screen - aimedAt_) * (1.0f / (now - aimedSeen_));
        aimedAt_ = screen;
        aimedSeen_ = now;
    }
    const hw::Vec2 p = finger_.Follow(now, screen, aimedVelocity_);
    // Until its first movement the finger holds still where it was, pressed.
    Hold(p);
}

bool AutoPlayer::TargetAlive(const void* id, bool coins, hw::Vec2& screen) const {
    if (!id) return false;
    auto alive = [&](auto* b) {
        if (static_cast<const void*>(b) != id) return false;
        if (!b->Alive()) return false;
        screen = ToScreen(b->GetEntity().GetTransform().Position());
        return OnScreen(screen);
    };
    for (Hittable* b : world_.FindBehaviours<Hittable>())
        if (alive(b)) return true;
    if (!coins) return false;
    for (SingleCoin* c : world_.FindBehaviours<SingleCoin>())
        if (static_cast<const void*>(c) == id && c->GetEntity().ActiveInHierarchy() &&
            !c->IsMoving()) {
            screen = ToScreen(c->GetEntity().GetTransform().Position());
            return OnScreen(screen);
        }
    return false;
}

bool AutoPlayer::WatchBattle(GameController& gc) {
    if (!levelKnown_) {
        current_.level = gc.CurrentLevel();
        levelKnown_ = true;
    }
    // The battle's own outcome so far; the report goes out when the battle is left. A board
    // with a way out is no outcome: the pause board has one too, and anyone may open it.
    if (reportOpen_) {
        reportPending_ = true;
        current_.victory = gc.LevelWon();
        current_.wall = gc.WallHP();
        const bool decided = current_.victory || current_.wall <= 0;
        current_.abandoned = !decided;
        if (!decided) current_.time = world_.Clock().Now() - battleStart_;
        if (decided) reportOpen_ = false;
    }
    return FindButton("BackToMenu", 0) != nullptr;
}

AutoPlayer::Target AutoPlayer::NearestEnemy() const {
    Target best;
    const hw::Vec3 from =
        player_ ? player_->GetEntity().GetTransform().Position() : hw::Vec3{-4, 1, 0};
    float bestD = 0;
    auto consider = [&](hw::Entity& e, const void* id) {
        const hw::Vec3 p = e.GetTransform().Position();
        const hw::Vec2 s = ToScreen(p);
        if (!OnScreen(s)) return;
        ++best.count;
        const float d = (p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y);
        if (best.found && d >= bestD) return;
        best.found = true;
        best.screen = s;
        best.id = id;
        bestD = d;
    };
    for (Hittable* b : world_.FindBehaviours<Hittable>())
        if (b->Alive()) consider(b->GetEntity(), b);
    return best;
}

bool AutoPlayer::CoinToCollect(hw::Vec2& screen, const SingleCoin** which) const {
    bool found = false;
    float lowest = 0;
    // The one closest to vanishing first: the lowest on the field is the oldest, roughly.
    for (SingleCoin* c : world_.FindBehaviours<SingleCoin>()) {
        if (!c->GetEntity().ActiveInHierarchy() || c->IsMoving()) continue;
        const hw::Vec2 s = ToScreen(c->GetEntity().GetTransform().Position());
        if (!OnScreen(s)) continue;
        if (found && s.y >= lowest) continue;
        found = true;
        lowest = s.y;
        screen = s;
        if (which) *which = c;
    }
    return found;
}

// ---------------------------------------------------------------- pointer

void AutoPlayer::Hold(hw::Vec2 screen) {
    if (!down_) {
        Down(OverButton(screen) ? kSafePress : screen);
        down_ = true;
        if (!OverButton(screen)) return;
    }
    Move(screen);
}

void AutoPlayer::LetGo() {
    if (!down_) return;
    Up(input_.Position());
    down_ = false;
}

hw::Button* AutoPlayer::FindButton(const char* op, int boolArg) const {
    for (hw::Button* b : buttons_) {
        if (!b->GetEntity().ActiveInHierarchy() || !b->Interactable()) continue;
        const hw::OpBinding& binding = b->Binding();
        if (binding.Operation() != op) continue;
        if (boolArg >= 0 && binding.Argument().b != (boolArg != 0)) continue;
        return b;
    }
    return nullptr;
}

bool AutoPlayer::ClickOp(const char* op, int boolArg) {
    hw::Button* b = FindButton(op, boolArg);
    if (!b) return false;
    const hw::Rect r = OnField(*b);
    clickAt_ = {r.x + r.w / 2, r.y + r.h / 2};
    clicking_ = true;
    step_ = down_ ? Step::Release : Step::Press;
    if (step_ == Step::Release) {
        Up(input_.Position());
        down_ = false;
        step_ = Step::Press;
    } else {
        Down(clickAt_);
        step_ = Step::Lift;
    }
    return true;
}

void AutoPlayer::Down(hw::Vec2 at) {
    if (!settings_.handsOff) input_.PointerDown(at);
}

void AutoPlayer::Move(hw::Vec2 at) {
    if (!settings_.handsOff) input_.PointerMove(at);
}

void AutoPlayer::Up(hw::Vec2 at) {
    if (!settings_.handsOff) input_.PointerUp(at);
}

hw::Vec2 AutoPlayer::ToScreen(hw::Vec3 world) const {
    const hw::Camera* cam = world_.Get<hw::Camera>();
    if (!cam) return {-1, -1};
    const hw::Vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool AutoPlayer::OnScreen(hw::Vec2 s) const {
    return s.x >= kMargin && s.x <= hw::Camera::kPixelWidth - kMargin && s.y >= kMargin &&
           s.y <= hw::Camera::kPixelHeight - kMargin;
}

bool AutoPlayer::OverButton(hw::Vec2 s) const {
    for (hw::Button* b : buttons_)
        if (b->GetEntity().ActiveInHierarchy() && hw::RectContains(OnField(*b), s)) return true;
    return false;
}

// Where a button is in the pointer's terms: the canvas and the field are one only
// on a screen of the field's own shape.
hw::Rect AutoPlayer::OnField(const hw::Button& b) const {
    return hw::ScreenLayout::Of(world_).CanvasToField(b.ScreenRect());
}

}  // namespace game
