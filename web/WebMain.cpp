// humanwall in a page: the same session as the desktop program (run/Session.h), with the
// browser as the host. The browser owns the loop: it calls AnimationFrame once per animation
// frame, which steps the session as the desktop's loop does. Options come from the page's
// address (see page.js), the data from the packed file system, the saved progress from the
// browser's storage.
#include <SDL2/SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "run/Options.h"
#include "run/Session.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/prefs/KeyValuePreferenceStore.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/setup/EngineSetup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/web/LocalStorageSlot.h"
#include "game/battle/GameController.h"
#include "game/combat/Player.h"
#include "game/core/Constants.h"
#include "game/enemies/Hittable.h"
#include "game/screens/PointerHint.h"

namespace {

// clang-format off
// The page shows what the player must know outside the canvas: a save that cannot be kept,
// one that cannot be read. kind is "storage", "damaged" or "error".
EM_JS(void, hw_page_notice, (const char* kind, const char* text), {
    if (window.humanwallPage) window.humanwallPage.notice(UTF8ToString(kind), UTF8ToString(text));
});
// What a notch or round corners take from each edge, in CSS pixels (insets.js): left, top,
// right, bottom into out[0..3]. Returns a number that changes whenever they do (0: not known).
EM_JS(int, hw_page_safe_insets, (float* out), {
    const s = window.humanwallInsets;
    if (!s) return 0;
    HEAPF32[(out >> 2) + 0] = s.left;
    HEAPF32[(out >> 2) + 1] = s.top;
    HEAPF32[(out >> 2) + 2] = s.right;
    HEAPF32[(out >> 2) + 3] = s.bottom;
    return s.serial;
});
EM_JS(void, hw_page_first_frame, (), {
    if (window.humanwallPage) window.humanwallPage.firstFrame();
});
// A device whose main pointer is a finger (a phone, a tablet): the tutorials speak of touch
// before the first press says what the player uses.
EM_JS(int, hw_page_touch_first, (), {
    return matchMedia("(pointer: coarse)").matches ||
           (navigator.maxTouchPoints > 0 && !matchMedia("(pointer: fine)").matches) ? 1 : 0;
});
EM_JS(void, hw_page_done, (int status), {
    if (window.humanwallPage) window.humanwallPage.done(status);
});
EM_JS(bool, hw_page_hidden, (), {
    return document.hidden;
});
// clang-format on

void Notice(const char* kind, const std::string& text) {
    std::fprintf(stderr, "humanwall: %s\n", text.c_str());
    hw_page_notice(kind, text.c_str());
}

// The page's own part of the run: its canvas, the browser's storage and visibility, and
// the notices it shows outside the canvas.
class PageHost : public run::Host {
  public:
    explicit PageHost(const run::Options& o) : o_(o) {}

    void Report(const std::string& line) override {
        std::fprintf(stderr, "%s\n", line.c_str());
        hw_page_notice("error", line.c_str());
    }

    int StartEngine(hw::World& world, hw::EngineOptions eo, std::string* audioNote) override {
        eo.window = true;
        eo.width = hw::Renderer::kReferenceWidth;
        eo.height = hw::Renderer::kReferenceHeight;
        std::string error;
        if (hw::InstallEngine(world, eo, &error, audioNote)) {
            if (auto* input = world.Get<hw::Input>(); input && hw_page_touch_first())
                input->SetKind(hw::PointerKind::Touch);
            return 0;
        }
        Notice("error", "cannot draw in this browser: " + error);
        return 1;
    }

    // No threads in the page: the ad network answers on the frame clock.
    bool HasThreads() const override { return false; }

    // The autoplay player plays many frames per animation frame and draws the last, so that
    // a seed's battles go by quickly; as the desktop's headless runs do, it plays them on the
    // fixed frame time and silent, and prints the same battles.
    int FramesPerStep() const override { return o_.autoplay ? 40 : 1; }

    // The page writes the sounds into /generated/sounds once it has fetched them, after the
    // menu's first frame, and then calls hw_web_sounds_arrived.
    bool SoundsArriveLater() const override { return true; }

    // Progress lives in the browser's storage.
    std::unique_ptr<hw::PreferenceStore> OpenSave() override {
        hw::KeyValuePreferenceStore::OpenFailure failure{};
        std::string error;
        auto store = hw::KeyValuePreferenceStore::Open(std::make_unique<hw::LocalStorageSlot>(),
                                                       &failure, &error);
        if (store) return store;
        if (failure == hw::KeyValuePreferenceStore::OpenFailure::Damaged)
            Notice("damaged", "The saved game in this browser cannot be read (" + error +
                                  "). It was left as it is; progress in this session will not be "
                                  "kept.");
        else
            Notice("storage", "This browser keeps no storage for the page (" + error +
                                  "): you can play, but progress will not be kept.");
        return std::make_unique<hw::MemoryPreferenceStore>();
    }

    // A hidden tab is the page going to the background, as a phone app sent away is. (Only
    // here: an X11 window hears "hidden" at times it is still on the screen.) SDL says
    // "hidden" too when it makes the canvas's window again for the GL renderer, while the
    // page is on the screen: only the document's own word counts, or a battle opened from
    // the address would start under the pause board.
    // A phone held upright sends the game to the background too, and turned back on its side
    // brings it back (the page covers the canvas in between: the player never left).
    run::HostEvent ReadEvent(const SDL_Event& ev) override {
        if (ev.type == turnEvent_)
            return ev.user.code ? run::HostEvent::Background : run::HostEvent::Foreground;
        return ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_HIDDEN &&
                       hw_page_hidden()
                   ? run::HostEvent::Background
                   : run::HostEvent::Pass;
    }

    // The page saw the phone turned: upright or on its side. Read at the next frame's events.
    void Turned(bool upright) {
        SDL_Event ev{};
        ev.type = turnEvent_;
        ev.user.code = upright ? 1 : 0;
        SDL_PushEvent(&ev);
    }

    // A write the browser refused is shown beside the canvas too.
    void SaveFailing(const std::string& reason) override {
        Notice("storage", "Progress could not be saved: " + reason);
    }

  private:
    const run::Options& o_;
    const Uint32 turnEvent_ = SDL_RegisterEvents(1);
};

struct Page {
    run::Options options;
    std::unique_ptr<PageHost> host;
    std::unique_ptr<run::Session> session;
    int64_t animationFrames = 0;
    bool finished = false;
    // How long each animation frame's work took, for the page's speed report.
    std::vector<float> frameMs;
    std::string probe;
    int insetsSeen = 0;
};

// The page's safe area, handed to the renderer when it changes: the HUD keeps inside it.
void FollowSafeArea(Page& p) {
    float in[4] = {0, 0, 0, 0};
    const int serial = hw_page_safe_insets(in);
    if (serial == p.insetsSeen) return;
    p.insetsSeen = serial;
    if (auto* r = p.session->GetWorld().Get<hw::Renderer>())
        r->SetSafeInsets({in[0], in[1], in[2], in[3]});
}

Page* g_page = nullptr;

void Finish(Page& p) {
    p.finished = true;
    emscripten_cancel_main_loop();
    const int status = p.session->Finish();
    std::fflush(stdout);
    hw_page_done(status);
}

// Once per animation frame, called by the browser.
void AnimationFrame(void*) {
    Page& p = *g_page;
    if (p.finished) return;
    const double start = emscripten_get_now();
    FollowSafeArea(p);
    if (!p.session->Step()) return Finish(p);
    p.frameMs.push_back(static_cast<float>(emscripten_get_now() - start));
    if (++p.animationFrames == 1) hw_page_first_frame();
}

// The gunner's next allowed shot (it moves on with every shot fired) and the tutorial text
// on show, for the browser test's checks of fingers and taps.
std::string PointerProbe(hw::World& world) {
    float nextFire = -1;
    for (game::Player* player : world.FindBehaviours<game::Player>())
        if (player->GetEntity().ActiveInHierarchy()) nextFire = player->NextFire();
    std::string hint;
    for (game::PointerHint* h : world.FindBehaviours<game::PointerHint>())
        if (const auto* label = h->GetEntity().GetComponent<hw::Label>();
            label && h->GetEntity().ActiveInHierarchy())
            for (char c : label->Text()) {
                if (c == '"' || c == '\\') hint += '\\';
                hint += c == '\n' ? std::string("\\n") : std::string(1, c);
            }
    char buf[64];
    std::snprintf(buf, sizeof buf, "\"nextFire\":%.3f,", static_cast<double>(nextFire));
    return buf + ("\"hint\":\"" + hint + "\",");
}

}  // namespace

// What the browser test reads of the game: the buttons that can be pressed and the living
// enemies, in field pixels from the field's top left (where the pointer is pressed for them),
// where the field is on the canvas in CSS pixels, each button's rect in CSS pixels, whether the
// battle is won, the game time and its scale (0 while paused), and how long the game's own work
// of each animation frame took so far. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hw_web_probe() {
    // Nothing to read of a run that never started.
    if (!g_page || !g_page->session) return "null";
    Page& p = *g_page;
    hw::World& world = p.session->GetWorld();
    std::string& out = p.probe;
    const float h = hw::Renderer::kReferenceHeight;
    const hw::ScreenLayout& layout = hw::ScreenLayout::Of(world);
    const float css = 1 / layout.density;  // CSS pixels per output pixel
    char buf[256];
    std::snprintf(buf, sizeof buf, "{\"field\":{\"left\":%.2f,\"top\":%.2f,\"scale\":%.5f},",
                  layout.fieldLeft * css, layout.fieldTop * css, layout.fieldScale * css);
    out = buf;
    out += PointerProbe(world);
    out += "\"buttons\":[";
    bool first = true;
    for (const auto& e : world.Entities()) {
        hw::Button* b = e->IsRemoved() ? nullptr : e->GetComponent<hw::Button>();
        if (!b || !e->ActiveInHierarchy() || !b->Interactable()) continue;
        const hw::Rect r = layout.CanvasToField(b->ScreenRect());
        const hw::Rect px = layout.CanvasToPixels(b->ScreenRect());
        std::snprintf(buf, sizeof buf,
                      "%s{\"op\":\"%s\",\"arg\":%d,\"x\":%.1f,\"y\":%.1f,"
                      "\"css\":[%.1f,%.1f,%.1f,%.1f]}",
                      first ? "" : ",", b->Binding().Operation().c_str(),
                      b->Binding().Argument().b ? 1 : 0, r.x + r.w / 2, h - (r.y + r.h / 2),
                      px.x * css, px.y * css, px.w * css, px.h * css);
        out += buf;
        first = false;
    }
    out += "],\"enemies\":[";
    first = true;
    if (const hw::Camera* cam = world.Get<hw::Camera>()) {
        for (game::Hittable* e : world.FindBehaviours<game::Hittable>()) {
            if (!e->Alive()) continue;
            const hw::Vec3 s = cam->WorldToScreenPoint(e->GetEntity().GetTransform().Position());
            std::snprintf(buf, sizeof buf, "%s{\"x\":%.1f,\"y\":%.1f}", first ? "" : ",", s.x,
                          h - s.y);
            out += buf;
            first = false;
        }
    }
    const auto* gc = world.Get<game::GameController>();
    std::snprintf(buf, sizeof buf,
                  "],\"battle\":%s,\"won\":%s,\"wall\":%d,\"level\":%d,\"time\":%.3f,"
                  "\"timeScale\":%.2f,",
                  gc ? "true" : "false", gc && gc->Win() ? "true" : "false", gc ? gc->WallHP() : 0,
                  world.Prefs().GetInt(game::Constants::LEVEL, 1), world.Clock().NowPrecise(),
                  static_cast<double>(world.Clock().TimeScale()));
    out += buf;
    std::vector<float> ms = p.frameMs;
    std::sort(ms.begin(), ms.end());
    // The share q of the frames took at most this long.
    auto at = [&](double q) {
        if (ms.empty()) return 0.0;
        const auto i = static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1) + 0.5);
        return static_cast<double>(ms[i]);
    };
    std::snprintf(buf, sizeof buf,
                  "\"frames\":%zu,\"medianMs\":%.3f,\"p95Ms\":%.3f,\"p99Ms\":%.3f,"
                  "\"worstMs\":%.3f}",
                  ms.size(), at(0.5), at(0.95), at(0.99), at(1));
    out += buf;
    return out.c_str();
}

// Starts the frame times afresh (the page measures one battle at a time).
extern "C" EMSCRIPTEN_KEEPALIVE void hw_web_reset_frame_times() {
    g_page->frameMs.clear();
}

// The page's word that the phone is held upright (1) or on its side again (0).
extern "C" EMSCRIPTEN_KEEPALIVE void hw_web_turned(int upright) {
    if (g_page && g_page->session && !g_page->finished) g_page->host->Turned(upright != 0);
}

// The page's word that it has written the sound files it fetched: music asked for before
// they came starts now. (A sound is picked up at its next play anyway.)
extern "C" EMSCRIPTEN_KEEPALIVE void hw_web_sounds_arrived() {
    if (!g_page || !g_page->session || g_page->finished) return;
    if (auto* audio = g_page->session->GetWorld().Get<hw::AudioSystem>()) audio->SoundsArrived();
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = run::ParseOptions(args, error);
    if (!options) {
        Notice("error", error);
        hw_page_done(2);
        return 2;
    }
    g_page = new Page;
    Page& p = *g_page;
    p.options = *options;
    // The data is in the page's packed file system, and the page always draws in its canvas.
    p.options.assetsDir = HW_SOURCE_ASSETS;
    p.options.headless = false;
    // Keys reach the game only while the canvas has the focus; the page keeps the rest.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    p.host = std::make_unique<PageHost>(p.options);
    int status = 0;
    p.session = run::Session::Start(p.options, *p.host, &status);
    if (!p.session) {
        hw_page_done(status);
        return status;
    }
    emscripten_set_main_loop_arg(AnimationFrame, nullptr, 0, 1);
    return 0;
}
