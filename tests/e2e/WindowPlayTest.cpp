// Plays the real humanwall binary in a real window on a virtual X display, with real pointer
// events, as a person at the screen would: it reads the buttons' places from the same templates
// the game loads, looks at the window's pixels to find enemies and boards, and checks what the
// game saved. The pointer and window gestures are the scripts in e2e/window/.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "game/screens/Menu.h"

// Only the types: the library itself is opened at run time, so the test builds and skips on a
// machine without it. Its macros with common names go right after.
#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "tests/support/FreshDir.h"
#include "tests/support/BattleLines.h"
#undef Bool
#undef Status
#undef None
#undef True
#undef False
#undef Always
#undef Success

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr float kRefW = 800, kRefH = 480;

const fs::path kSourceDir = fs::path(HW_TEST_FIXTURES).parent_path().parent_path();
const fs::path kScripts = kSourceDir / "tests" / "e2e" / "window";
const fs::path kAssets = kSourceDir / "assets";

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<fs::path> OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        fs::path p = fs::path(dir.empty() ? "." : dir) / name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- child processes

// A process of the test's own. It dies with the test process even when that one crashes, and
// is ended (by its id) when this object goes.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& log) {
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            // Only async-signal-safe calls from here on.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            int null = open("/dev/null", O_RDONLY);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            if (null >= 0) dup2(null, 0);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        pid_ = pid;
        status_.reset();
        return true;
    }

    pid_t Pid() const { return pid_; }

    bool Running() {
        if (pid_ <= 0) return false;
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == 0) return true;
        if (r == pid_) status_ = Decode(st);
        pid_ = -1;
        return false;
    }

    // The exit status (128 + signal for a killed process) once it has ended within the time.
    std::optional<int> WaitExit(double seconds) {
        const auto start = Clock::now();
        while (Running()) {
            if (SecondsSince(start) > seconds) return std::nullopt;
            Sleep(0.02);
        }
        return status_;
    }

    void Stop() {
        if (!Running()) return;
        kill(pid_, SIGTERM);
        if (WaitExit(3)) return;
        kill(pid_, SIGKILL);
        WaitExit(3);
    }

  private:
    static int Decode(int st) {
        if (WIFEXITED(st)) return WEXITSTATUS(st);
        if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
        return -1;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct ScriptResult {
    int status = -1;
    std::string output;
};

ScriptResult RunScript(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const fs::path& scratch, double timeout = 15) {
    static int serial = 0;
    const fs::path out = scratch / ("script-" + std::to_string(serial++) + ".out");
    ScriptResult r;
    Child c;
    if (!c.Start(argv, env, out)) return r;
    auto st = c.WaitExit(timeout);
    if (!st) c.Stop();
    r.status = st ? *st : -1;
    r.output = Slurp(out);
    fs::remove(out);
    return r;
}

// ---------------------------------------------------------------- the picture

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
    uint32_t At(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(x)];
    }
    bool Empty() const { return rgb.empty(); }

    void SavePpm(const fs::path& p) const {
        std::ofstream f(p, std::ios::binary);
        f << "P6\n" << w << " " << h << "\n255\n";
        for (uint32_t c : rgb) {
            const char px[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8),
                                static_cast<char>(c)};
            f.write(px, 3);
        }
    }
};

int R(uint32_t c) {
    return static_cast<int>((c >> 16) & 0xff);
}
int G(uint32_t c) {
    return static_cast<int>((c >> 8) & 0xff);
}
int B(uint32_t c) {
    return static_cast<int>(c & 0xff);
}

struct PixRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // window pixels, [x0, x1) x [y0, y1), rows from the top
};

// A rect in reference pixels (origin bottom-left), as the UI lays it out.
struct RefRect {
    float x = 0, y = 0, w = 0, h = 0;
    float Cx() const { return x + w / 2; }
    float Cy() const { return y + h / 2; }
};

// Where the 800 x 480 picture sits in a window of a given size: scaled to fit in whole pixels
// and centred, as the game draws it.
struct Letterbox {
    float scale = 1;
    int offX = 0, offY = 0;
    int w = 0, h = 0;

    static Letterbox For(int w, int h) {
        Letterbox l;
        l.w = w;
        l.h = h;
        l.scale = std::min(static_cast<float>(w) / kRefW, static_cast<float>(h) / kRefH);
        const int pw = std::min(w, static_cast<int>(std::lround(kRefW * l.scale)));
        const int ph = std::min(h, static_cast<int>(std::lround(kRefH * l.scale)));
        l.offX = (w - pw) / 2;
        l.offY = (h - ph) / 2;
        return l;
    }
    PixRect ToWindow(const RefRect& r) const {
        PixRect p;
        p.x0 = std::clamp(static_cast<int>(std::lround(offX + r.x * scale)), 0, w);
        p.x1 = std::clamp(static_cast<int>(std::lround(offX + (r.x + r.w) * scale)), 0, w);
        p.y0 = std::clamp(static_cast<int>(std::lround(offY + (kRefH - r.y - r.h) * scale)), 0, h);
        p.y1 = std::clamp(static_cast<int>(std::lround(offY + (kRefH - r.y) * scale)), 0, h);
        return p;
    }
    float RefX(float windowX) const { return (windowX - static_cast<float>(offX)) / scale; }
    float RefY(float windowY) const { return kRefH - (windowY - static_cast<float>(offY)) / scale; }
};

const RefRect kWholeScreen{0, 0, kRefW, kRefH};

// The share of pixels in r that differ between two pictures of the same window.
double Difference(const Image& a, const Image& b, const PixRect& r) {
    if (a.w != b.w || a.h != b.h || a.Empty() || r.x1 <= r.x0 || r.y1 <= r.y0) return 1.0;
    long differ = 0, all = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            ++all;
            if (a.At(x, y) != b.At(x, y)) ++differ;
        }
    return static_cast<double>(differ) / static_cast<double>(all);
}

// The bright green fill of an enemy's hit-point bar, always framed in near black above and
// below; no grass, sky or sprite has that. Returns each enemy's body centre, in reference
// pixels: the fill starts 23 reference pixels left of the body and sits 42 above it.
std::vector<std::pair<float, float>> FindEnemies(const Image& img, const Letterbox& lb) {
    auto fill = [](uint32_t c) { return G(c) >= 150 && G(c) >= R(c) + 90 && G(c) >= B(c) + 50; };
    auto dark = [](uint32_t c) { return R(c) < 64 && G(c) < 64 && B(c) < 64; };
    const int reach = std::max(3, static_cast<int>(lb.scale * 4 + 1.5f));
    const int minRun = std::max(3, static_cast<int>(lb.scale * 3));
    auto framed = [&](int x, int y) {
        bool above = false, below = false;
        for (int d = 1; d <= reach; ++d) {
            if (y - d >= 0 && dark(img.At(x, y - d))) above = true;
            if (y + d < img.h && dark(img.At(x, y + d))) below = true;
        }
        return above && below;
    };
    struct Bar {
        int x0, x1, y0, y1;
    };
    std::vector<Bar> bars;
    const PixRect pic = lb.ToWindow(kWholeScreen);
    for (int y = pic.y0; y < pic.y1; ++y) {
        int x = pic.x0;
        while (x < pic.x1) {
            if (!(fill(img.At(x, y)) && framed(x, y))) {
                ++x;
                continue;
            }
            int end = x;
            while (end < pic.x1 && fill(img.At(end, y)) && framed(end, y)) ++end;
            if (end - x >= minRun) {
                bool merged = false;
                for (Bar& b : bars)
                    if (y - b.y1 <= 2 && x < b.x1 + 2 && end > b.x0 - 2) {
                        b.x0 = std::min(b.x0, x);
                        b.x1 = std::max(b.x1, end);
                        b.y1 = y;
                        merged = true;
                        break;
                    }
                if (!merged) bars.push_back({x, end, y, y});
            }
            x = end;
        }
    }
    std::vector<std::pair<float, float>> enemies;
    for (const Bar& b : bars)
        enemies.emplace_back(lb.RefX(static_cast<float>(b.x0)) + 23,
                             lb.RefY(static_cast<float>(b.y0 + b.y1) / 2) - 42);
    return enemies;
}

// ---------------------------------------------------------------- the X server

int CountXError(Display*, XErrorEvent*) {
    return 0;
}

// The few calls of the X library the test needs, looked up once.
struct XLib {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long,
                        int) = nullptr;
    int (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    Atom (*internAtom)(Display*, const char*, int) = nullptr;
    int (*sendEvent)(Display*, Window, int, long, XEvent*) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*sync)(Display*, int) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    int (*destroyWindow)(Display*, Window) = nullptr;

    static const XLib* Get(std::string* why) {
        static XLib lib;
        static std::string error;
        static bool tried = false;
        if (!tried) {
            tried = true;
            void* h = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            if (!h) {
                error = std::string("cannot load libX11.so.6: ") + dlerror();
            } else {
                bool ok = true;
                auto get = [&](auto& fn, const char* name) {
                    void* p = dlsym(h, name);
                    if (!p) ok = false;
                    std::memcpy(&fn, &p, sizeof p);
                };
                get(lib.openDisplay, "XOpenDisplay");
                get(lib.closeDisplay, "XCloseDisplay");
                get(lib.getImage, "XGetImage");
                get(lib.getWindowAttributes, "XGetWindowAttributes");
                get(lib.internAtom, "XInternAtom");
                get(lib.sendEvent, "XSendEvent");
                get(lib.flush, "XFlush");
                get(lib.sync, "XSync");
                get(lib.setErrorHandler, "XSetErrorHandler");
                get(lib.destroyWindow, "XDestroyWindow");
                if (!ok) error = "libX11.so.6 lacks a function the test needs";
                // A window that went away must fail one request, not end the test program.
                if (ok) lib.setErrorHandler(&CountXError);
            }
        }
        if (!error.empty()) {
            if (why) *why = error;
            return nullptr;
        }
        return &lib;
    }
};

// The test's own connection to the display, to look at windows and to close one as a window
// manager does.
class XClient {
  public:
    static std::unique_ptr<XClient> Connect(const std::string& display) {
        const XLib* lib = XLib::Get(nullptr);
        if (!lib) return nullptr;
        Display* d = lib->openDisplay(display.c_str());
        if (!d) return nullptr;
        return std::unique_ptr<XClient>(new XClient(*lib, d));
    }
    ~XClient() { lib_.closeDisplay(dpy_); }

    bool Size(unsigned long window, int& w, int& h) {
        XWindowAttributes a{};
        if (!lib_.getWindowAttributes(dpy_, window, &a)) return false;
        w = a.width;
        h = a.height;
        return a.map_state == IsViewable;
    }

    // The window's pixels; empty when it is not on screen.
    Image Grab(unsigned long window) {
        Image img;
        int w = 0, h = 0;
        if (!Size(window, w, h) || w <= 0 || h <= 0) return img;
        XImage* x = lib_.getImage(dpy_, window, 0, 0, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!x) return img;
        if (x->bits_per_pixel == 32 && x->byte_order == LSBFirst) {
            img.w = w;
            img.h = h;
            img.rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            const int rs = Shift(x->red_mask), gs = Shift(x->green_mask), bs = Shift(x->blue_mask);
            for (int y = 0; y < h; ++y) {
                const auto* row =
                    reinterpret_cast<const unsigned char*>(x->data) + y * x->bytes_per_line;
                for (int i = 0; i < w; ++i) {
                    uint32_t p;
                    std::memcpy(&p, row + 4 * i, 4);
                    const uint32_t r = (p & x->red_mask) >> rs, g = (p & x->green_mask) >> gs,
                                   b = (p & x->blue_mask) >> bs;
                    img.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                            static_cast<std::size_t>(i)] = (r << 16) | (g << 8) | b;
                }
            }
        }
        x->f.destroy_image(x);
        return img;
    }

    // What a window manager sends when the player clicks the window's close box.
    bool AskToClose(unsigned long window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = lib_.internAtom(dpy_, "WM_PROTOCOLS", 0);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(lib_.internAtom(dpy_, "WM_DELETE_WINDOW", 0));
        e.xclient.data.l[1] = CurrentTime;
        const bool sent = lib_.sendEvent(dpy_, window, 0, NoEventMask, &e) != 0;
        lib_.sync(dpy_, 0);
        return sent;
    }

    // What xdotool windowclose, or a window manager that crashed, does to a window.
    bool Destroy(unsigned long window) {
        lib_.destroyWindow(dpy_, window);
        lib_.sync(dpy_, 0);
        return true;
    }

  private:
    XClient(const XLib& lib, Display* d) : lib_(lib), dpy_(d) {}
    static int Shift(unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    }
    const XLib& lib_;
    Display* dpy_;
};

// ---------------------------------------------------------------- the saved game

// The save file as the game left it, read through the game's own store. A key never written
// reads as absent; so does a key of the other type, which is a fault of its own.
class Save {
  public:
    explicit Save(fs::path path) : path_(std::move(path)) {}

    std::optional<int> Int(std::string_view key) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!Open()) return std::nullopt;
            const int v = store_->GetInt(key, INT_MIN);
            if (store_->LastError().empty()) return v == INT_MIN ? std::nullopt : std::optional(v);
            Sleep(0.05);
        }
        return std::nullopt;
    }
    std::optional<float> Float(std::string_view key) {
        constexpr float kAbsent = -1.0e30f;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!Open()) return std::nullopt;
            const float v = store_->GetFloat(key, kAbsent);
            if (store_->LastError().empty()) return v == kAbsent ? std::nullopt : std::optional(v);
            Sleep(0.05);
        }
        return std::nullopt;
    }
    hw::SqlitePreferenceStore* Store() { return Open() ? store_.get() : nullptr; }
    void Close() { store_.reset(); }

  private:
    bool Open() {
        if (store_) return true;
        std::string error;
        if (!fs::exists(path_)) return false;
        store_ = hw::SqlitePreferenceStore::OpenToWatch(path_, &error);
        return store_ != nullptr;
    }
    fs::path path_;
    std::unique_ptr<hw::SqlitePreferenceStore> store_;
};

// ---------------------------------------------------------------- the templates

// Rects of a template's UI entities by their path below the template's root, laid out by the
// same rules as the game's UIRect: anchor in the parent's rect, offset, pivot in its own size,
// scaled by the entity scales above it.
class Layout {
  public:
    static Layout Load(const fs::path& file) {
        Layout l;
        std::ifstream in(file);
        l.root_ = json::parse(in, nullptr, false);
        return l;
    }

    std::optional<RefRect> Rect(const std::string& path) const {
        if (root_.is_discarded()) return std::nullopt;
        std::vector<std::string> parts;
        std::stringstream s(path);
        std::string part;
        while (std::getline(s, part, '/')) parts.push_back(part);
        const json* e = &root_;
        Placement p = Place(*e, {kWholeScreen, 1, 1}, true);
        for (const std::string& name : parts) {
            const json* next = nullptr;
            if (auto it = e->find("children"); it != e->end() && it->is_array())
                for (const json& c : *it)
                    if (c.value("name", "") == name) next = &c;
            if (!next) return std::nullopt;
            e = next;
            p = Place(*e, p, false);
        }
        return p.rect;
    }

    const json& Root() const { return root_; }

  private:
    struct Placement {
        RefRect rect;
        float sx, sy;
    };
    static float At(const json& v, std::size_t i, float d) {
        return v.is_array() && v.size() > i && v[i].is_number() ? v[i].get<float>() : d;
    }
    static Placement Place(const json& e, const Placement& parent, bool top) {
        const json scale = e.value("scale", json::array({1, 1}));
        const float sx = parent.sx * At(scale, 0, 1), sy = parent.sy * At(scale, 1, 1);
        const json* rect = nullptr;
        bool canvas = false;
        if (auto it = e.find("components"); it != e.end() && it->is_array())
            for (const json& c : *it) {
                if (c.value("type", "") == "UIRect") rect = &c;
                if (c.value("type", "") == "Canvas") canvas = true;
            }
        if (canvas || (top && !rect)) return {kWholeScreen, sx, sy};
        if (!rect) return {parent.rect, sx, sy};
        const json anchor = rect->value("anchor", json::array({0.5, 0.5}));
        const json pivot = rect->value("pivot", json::array({0.5, 0.5}));
        const json pos = rect->value("position", json::array({0, 0}));
        const json size = rect->value("size", json::array({100, 100}));
        const RefRect& pr = parent.rect;
        const float px = pr.x + At(anchor, 0, 0.5f) * pr.w + At(pos, 0, 0) * parent.sx;
        const float py = pr.y + At(anchor, 1, 0.5f) * pr.h + At(pos, 1, 0) * parent.sy;
        const float w = std::fabs(At(size, 0, 100) * sx), h = std::fabs(At(size, 1, 100) * sy);
        return {{px - At(pivot, 0, 0.5f) * w, py - At(pivot, 1, 0.5f) * h, w, h}, sx, sy};
    }
    json root_;
};

// A number from a behaviour's data in a template, e.g. a price list or a reward.
std::optional<json> BehaviourField(const json& e, const std::string& behaviour,
                                   const std::string& field) {
    if (auto b = e.find("behaviours"); b != e.end() && b->contains(behaviour))
        if (auto f = (*b)[behaviour].find(field); f != (*b)[behaviour].end()) return *f;
    return std::nullopt;
}

// ---------------------------------------------------------------- the fixture

struct Tools {
    std::optional<fs::path> xvfb, xdotool;
    std::string missing;
};

Tools FindTools() {
    Tools t;
    t.xvfb = OnPath("Xvfb");
    t.xdotool = OnPath("xdotool");
    if (!t.xvfb) t.missing += " Xvfb";
    if (!t.xdotool) t.missing += " xdotool";
    std::string why;
    if (!XLib::Get(&why)) t.missing += " (" + why + ")";
    return t;
}

class WindowPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const Tools tools = FindTools();
        if (!tools.missing.empty())
            GTEST_SKIP() << "playing in a window needs:" << tools.missing
                         << " (scripts/setup.sh installs xvfb and xdotool)";
        dir_ = hw::test::FreshTempDir("hw-window");
        fs::create_directories(dir_);
        prefs_ = dir_ / "prefs.sqlite3";
        save_ = std::make_unique<Save>(prefs_);
        xvfbPath_ = *tools.xvfb;
        ASSERT_TRUE(StartDisplay()) << "no Xvfb display would start; see " << dir_ / "xvfb.log";
        hud_ = Layout::Load(kAssets / "templates" / "hud.json");
        menu_ = Layout::Load(kAssets / "templates" / "menu.json");
        ASSERT_FALSE(hud_.Root().is_discarded());
        ASSERT_FALSE(menu_.Root().is_discarded());
    }

    void TearDown() override {
        if (dir_.empty()) return;
        const bool failed = HasFailure();
        if (failed && x_ && window_) {
            Image last = x_->Grab(window_);
            if (!last.Empty()) last.SavePpm(dir_ / "last-frame.ppm");
        }
        x_.reset();
        game_.Stop();
        xvfb_.Stop();
        save_.reset();
        if (failed) {
            std::printf("window test files kept in %s; the game said:\n%s\n", dir_.c_str(),
                        Slurp(dir_ / "game.log").c_str());
        } else {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    bool StartDisplay() {
        for (int n = 97; n < 160; ++n) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                continue;
            display_ = ":" + std::to_string(n);
            if (!xvfb_.Start({xvfbPath_.string(), display_, "-screen", "0", "1280x800x24",
                              "-nolisten", "tcp", "-noreset"},
                             Environment(), dir_ / "xvfb.log"))
                return false;
            // Tests run side by side: the display is ours once the server's lock names our
            // server, not when some server answers on that number.
            const fs::path lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const auto start = Clock::now();
            while (xvfb_.Running() && SecondsSince(start) < 10) {
                std::stringstream owner(Slurp(lock));
                long pid = 0;
                if (owner >> pid && pid == xvfb_.Pid() && (x_ = XClient::Connect(display_)))
                    return true;
                Sleep(0.05);
            }
            // Another display took the number first: try the next one.
            xvfb_.Stop();
        }
        return false;
    }

    std::vector<std::string> Environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('='));
            if (key == "DISPLAY" || key == "SDL_VIDEODRIVER" || key == "SDL_AUDIODRIVER" ||
                key == "XAUTHORITY" || key == "WAYLAND_DISPLAY")
                continue;
            env.push_back(v);
        }
        if (!display_.empty()) env.push_back("DISPLAY=" + display_);
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("SDL_AUDIODRIVER=dummy");
        if (!std::getenv("XDG_RUNTIME_DIR")) env.push_back("XDG_RUNTIME_DIR=/tmp");
        return env;
    }

    // Starts the game in a window of w x h and waits until it shows a picture.
    void StartGame(int w, int h, const std::vector<std::string>& extra) {
        std::vector<std::string> argv = {
            HW_BINARY, "--windowed",    std::to_string(w) + "x" + std::to_string(h),
            "--prefs", prefs_.string(), "--seed",
            "7",       "--assets",      kAssets.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ASSERT_TRUE(game_.Start(argv, Environment(), dir_ / "game.log"));
        ScriptResult found = Script({"window.sh", "find", std::to_string(game_.Pid()), "20"}, 25);
        ASSERT_EQ(found.status, 0) << found.output;
        window_ = std::stoul(found.output);
        int ww = 0, wh = 0;
        ASSERT_TRUE(x_->Size(window_, ww, wh)) << "the window is not on screen";
        EXPECT_EQ(ww, w);
        EXPECT_EQ(wh, h);
        box_ = Letterbox::For(ww, wh);
        // The first frames rasterise every sprite: wait until most of the picture is drawn.
        ASSERT_TRUE(WaitUntil(
            [&] {
                Image img = Grab();
                if (img.Empty()) return false;
                const PixRect r = box_.ToWindow(kWholeScreen);
                long lit = 0;
                for (int y = r.y0; y < r.y1; y += 4)
                    for (int x = r.x0; x < r.x1; x += 4) lit += img.At(x, y) != 0;
                return lit > (r.x1 - r.x0) * (r.y1 - r.y0) / 32;
            },
            20))
            << "the window stays black";
    }

    ScriptResult Script(std::vector<std::string> argv, double timeout = 15) {
        argv[0] = (kScripts / argv[0]).string();
        argv.insert(argv.begin(), "/bin/bash");
        return RunScript(argv, Environment(), dir_, timeout);
    }

    void Pointer(const std::string& action, float x, float y) {
        char sx[32], sy[32];
        std::snprintf(sx, sizeof sx, "%.1f", static_cast<double>(x));
        std::snprintf(sy, sizeof sy, "%.1f", static_cast<double>(y));
        ScriptResult r = Script({"pointer.sh", std::to_string(window_), action, sx, sy});
        ASSERT_EQ(r.status, 0) << "pointer.sh " << action << ": " << r.output;
    }
    void Click(const RefRect& r) { Pointer("click", r.Cx(), r.Cy()); }
    void Release() {
        ScriptResult r = Script({"pointer.sh", std::to_string(window_), "release"});
        ASSERT_EQ(r.status, 0) << r.output;
    }
    void WindowAction(const std::string& action) {
        ScriptResult r = Script({"window.sh", action, std::to_string(window_)});
        ASSERT_EQ(r.status, 0) << "window.sh " << action << ": " << r.output;
    }

    Image Grab() { return x_->Grab(window_); }

    static bool WaitUntil(const std::function<bool()>& done, double seconds, double every = 0.05) {
        const auto start = Clock::now();
        while (true) {
            if (done()) return true;
            if (SecondsSince(start) > seconds) return false;
            Sleep(every);
        }
    }

    // Something new covers most of the rect.
    bool WaitForChange(const RefRect& rect, const Image& before, double fraction, double seconds) {
        const PixRect r = box_.ToWindow(rect);
        return WaitUntil([&] { return Difference(Grab(), before, r) > fraction; }, seconds, 0.1);
    }

    // A board is up when its rect no longer looks as it did before and has stopped changing.
    bool WaitForBoard(const RefRect& board, const Image& before, double seconds) {
        const PixRect r = box_.ToWindow(board);
        Image last;
        return WaitUntil(
            [&] {
                Image now = Grab();
                const bool settled = !last.Empty() && Difference(now, last, r) == 0.0 &&
                                     Difference(now, before, r) > 0.5;
                last = std::move(now);
                return settled;
            },
            seconds, 0.1);
    }

    // The battle's clock runs when the picture keeps changing.
    bool PictureMoves(double within) {
        Image first = Grab();
        return WaitUntil([&] { return Difference(Grab(), first, box_.ToWindow(kWholeScreen)) > 0; },
                         within, 0.1);
    }

    RefRect Hud(const std::string& path) const { return Must(hud_, "hud.json", path); }
    RefRect Menu(const std::string& path) const { return Must(menu_, "menu.json", path); }
    // The shop board's rows are made from the upgrade table, each where the menu places it.
    RefRect ShopRow(int line) const {
        const RefRect panel = Menu("Shop/Panel");
        const game::Menu::RowPlace place = game::Menu::PlaceOfRow(line, kShopLines);
        const float w = 360 * place.scale, h = 100 * place.scale;
        return {panel.Cx() + place.position.x - w / 2, panel.Cy() + place.position.y - h / 2, w, h};
    }
    static constexpr int kShopLines = 4;
    static RefRect Must(const Layout& l, const char* file, const std::string& path) {
        auto r = l.Rect(path);
        EXPECT_TRUE(r) << file << " has no entity " << path;
        return r.value_or(RefRect{});
    }

    // Holds the pointer on the enemy nearest to the wall, looking again every few frames,
    // until done() or the time runs out.
    bool FightUntil(const std::function<bool()>& done, double seconds) {
        // The press goes to the open field, away from every button; then the finger slides.
        Pointer("press", 330, 260);
        const auto start = Clock::now();
        bool won = false;
        while (SecondsSince(start) < seconds && !HasFatalFailure()) {
            if (done()) {
                won = true;
                break;
            }
            Image img = Grab();
            if (img.Empty()) break;
            auto enemies = FindEnemies(img, box_);
            if (!enemies.empty()) {
                auto nearest = *std::min_element(enemies.begin(), enemies.end());
                Pointer("move", std::clamp(nearest.first, 8.0f, kRefW - 8),
                        std::clamp(nearest.second, 8.0f, kRefH - 8));
            }
            Sleep(0.05);
        }
        Release();
        return won;
    }

    void CloseWindowAndExpectExit() {
        ASSERT_TRUE(x_->AskToClose(window_));
        auto status = game_.WaitExit(10);
        ASSERT_TRUE(status) << "the game is still running 10 s after its window was closed";
        EXPECT_EQ(*status, 0);
        window_ = 0;
    }

    fs::path dir_, prefs_, xvfbPath_;
    std::string display_;
    Child xvfb_, game_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<Save> save_;
    unsigned long window_ = 0;
    Letterbox box_;
    Layout hud_, menu_;
};


// ---------------------------------------------------------------- the battle

// A window destroyed from outside is a close: the game ends by itself with exit 0 and the
// save as the game left it (once Xlib's default handler ended it with exit 1).
TEST_F(WindowPlayTest, AWindowDestroyedFromOutsideIsAClose) {
    StartGame(800, 480, {"--level", "4"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(x_->Destroy(window_));
    window_ = 0;
    auto status = game_.WaitExit(10);
    ASSERT_TRUE(status) << "the game is still running 10 s after its window was destroyed";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(save_->Int("Level"), 4);
}

TEST_F(WindowPlayTest, TheFirstBattleIsWonByHoldingThePointerOnTheEnemies) {
    StartGame(800, 480, {"--level", "1"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(box_.scale, 1.0f);

    // Two tutorial pages, each closed by its own button; each click must change the page (the
    // pages share their frame and most of their picture).
    for (const std::string page : {"Tutorials/Tut0", "Tutorials/Tut1"}) {
        Image before = Grab();
        Click(Hud(page + "/Button"));
        ASSERT_TRUE(WaitForChange(Hud(page), before, 0.02, 5)) << page << "'s button did not react";
    }

    std::optional<float> scoreAtWin;
    std::optional<float> coinAtWin;
    const RefRect board = Hud("ResultBoard");
    Image beforeBoard;
    const bool won = FightUntil(
        [&] {
            if (save_->Int("Level") != 2) return false;
            scoreAtWin = save_->Float("Score");
            coinAtWin = save_->Float("Coin");
            beforeBoard = Grab();
            return true;
        },
        60);
    ASSERT_TRUE(won) << "level 1 was not won within 60 s; wall and enemies are in last-frame.ppm";
    ASSERT_TRUE(scoreAtWin) << "the win saved no score";
    EXPECT_GT(*scoreAtWin, 0);
    ASSERT_TRUE(coinAtWin) << "the coins are saved with the win, not when the board is left";
    EXPECT_GE(*coinAtWin, 0);

    ASSERT_TRUE(WaitForBoard(board, beforeBoard, 8)) << "no result board after the win";
    Click(Hud("ResultBoard/Menu"));
    ASSERT_TRUE(WaitUntil([&] { return save_->Int("GoToShop") == 0; }, 5))
        << "the result board's menu button did not react";

    // The menu is up when its own sound button answers (the battle has one elsewhere).
    Click(Menu("MainMenu/Sound"));
    ASSERT_TRUE(WaitUntil([&] { return save_->Int("Sound") == 0; }, 5))
        << "the main menu did not open, or its sound button did not react";

    CloseWindowAndExpectExit();
    EXPECT_EQ(save_->Int("Level"), 2);
    EXPECT_EQ(save_->Float("Score"), scoreAtWin);
    EXPECT_EQ(save_->Int("GoToShop"), 0);
    EXPECT_EQ(save_->Int("Sound"), 0);
    EXPECT_EQ(save_->Int("First Blood"), 1);
    // Level 1 sends six riflemen, one hundred points each.
    EXPECT_EQ(save_->Int("EnemiesDead"), 6);
    EXPECT_EQ(save_->Float("Score"), 600.0f);
    ASSERT_TRUE(save_->Float("Coin"));
    EXPECT_EQ(save_->Float("Coin"), save_->Float("CoinsReached"));
    EXPECT_EQ(save_->Int("MissilesUsed"), 0);
    EXPECT_EQ(save_->Int("GrenadeUsed"), 0);
}

// ---------------------------------------------------------------- replays

using hw::test::BattleLines;

// A battle played in a window by real pointer events (through the X server) at double
// speed, recorded, and played back headless from the file: the same battle line and
// the state the recording had after every frame.
TEST_F(WindowPlayTest, AWindowSessionReplaysHeadlessIdentically) {
    const fs::path file = dir_ / "window.hwr";
    StartGame(800, 480, {"--level", "4", "--record", file.string()});
    ASSERT_FALSE(HasFatalFailure());
    Click(Hud("SpeedBtn"));
    Image before = Grab();
    Click(Hud("PauseBtn"));
    ASSERT_TRUE(WaitForBoard(Hud("PauseBoard"), before, 5)) << "no pause board";
    Click(Hud("PauseBoard/Resume"));
    const bool won = FightUntil([&] { return save_->Int("Level") == 5; }, 90);
    ASSERT_TRUE(won) << "level 4 was not won within 90 s";
    Image beforeBoard = Grab();
    ASSERT_TRUE(WaitForBoard(Hud("ResultBoard"), beforeBoard, 8)) << "no result board";
    Click(Hud("ResultBoard/Menu"));
    ASSERT_TRUE(WaitUntil([&] { return Slurp(dir_ / "game.log").find("battle 1 ") != std::string::npos; }, 10))
        << "the battle was not reported";
    CloseWindowAndExpectExit();

    const std::string recorded = BattleLines(Slurp(dir_ / "game.log"));
    ASSERT_NE(recorded.find("battle 1 level 4 victory"), std::string::npos) << recorded;
    ASSERT_TRUE(fs::exists(file));
    const fs::path log = dir_ / "replay.log";
    Child replay;
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "XDG_RUNTIME_DIR=/tmp"};
    ASSERT_TRUE(replay.Start({HW_BINARY, "--headless", "--assets", kAssets.string(), "--replay",
                              file.string()},
                             env, log));
    const auto status = replay.WaitExit(120);
    ASSERT_TRUE(status) << "the replay did not end";
    const std::string said = Slurp(log);
    EXPECT_EQ(*status, 0) << said;
    EXPECT_EQ(BattleLines(said), recorded);
    EXPECT_NE(said.find("the state matched the recording after every one"), std::string::npos)
        << said;

    // And once more in a window, at the recorded pace.
    Child shown;
    const fs::path shownLog = dir_ / "replay-window.log";
    ASSERT_TRUE(shown.Start({HW_BINARY, "--windowed", "800x480", "--assets", kAssets.string(),
                             "--replay", file.string()},
                            Environment(), shownLog));
    const auto shownStatus = shown.WaitExit(180);
    ASSERT_TRUE(shownStatus) << "the replay in a window did not end";
    const std::string shownSaid = Slurp(shownLog);
    EXPECT_EQ(*shownStatus, 0) << shownSaid;
    EXPECT_EQ(BattleLines(shownSaid), recorded);
}

// ---------------------------------------------------------------- focus

struct FocusCase {
    const char* name;
    const char* lose;     // window.sh action
    const char* restore;  // window.sh action, or nullptr
    int w, h;
};

void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.name << " " << c.w << "x" << c.h;
}

class FocusLossTest : public WindowPlayTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusLossTest, PausesTheBattleUntilThePlayerResumes) {
    const FocusCase& c = GetParam();
    StartGame(c.w, c.h, {"--level", "4"});
    ASSERT_FALSE(HasFatalFailure());
    const RefRect pauseBoard = Hud("PauseBoard");
    ASSERT_TRUE(PictureMoves(5)) << "the battle does not seem to run";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("focus lost " + std::to_string(round + 1) + " time(s)");
        WindowAction("focus");
        Sleep(0.4);
        const Image before = Grab();
        WindowAction(c.lose);
        if (c.restore) {
            Sleep(1.0);
            WindowAction(c.restore);
        }
        ASSERT_TRUE(WaitForBoard(pauseBoard, before, 5)) << "no pause board after " << c.lose;

        // The clock stands still: nothing on the field moves any more, for seconds.
        const Image a = Grab();
        Sleep(1.2);
        const Image b = Grab();
        Sleep(1.2);
        const Image d = Grab();
        EXPECT_EQ(Difference(a, b, box_.ToWindow(kWholeScreen)), 0.0);
        EXPECT_EQ(Difference(a, d, box_.ToWindow(kWholeScreen)), 0.0);
        if (round == 1) break;

        Click(Hud("PauseBoard/Resume"));
        ASSERT_TRUE(PictureMoves(3)) << "the battle did not go on after the resume button";
    }

    EXPECT_FALSE(save_->Int("GoToShop"));
    Click(Hud("PauseBoard/Menu"));
    ASSERT_TRUE(WaitUntil([&] { return save_->Int("GoToShop") == 0; }, 5))
        << "the pause board's menu button did not react";
    CloseWindowAndExpectExit();
    // Neither won nor lost.
    EXPECT_EQ(save_->Int("Level"), 4);
    EXPECT_FALSE(save_->Float("Score"));
}

INSTANTIATE_TEST_SUITE_P(Window, FocusLossTest,
                         ::testing::Values(FocusCase{"Minimised", "minimise", "restore", 800, 480},
                                           FocusCase{"AnotherWindowFocused", "unfocus", nullptr,
                                                     1000, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- menu, shop, video

TEST_F(WindowPlayTest, MenuShopVideoAndBackIntoBattleInAScaledWindow) {
    // A player who has won twice: level 3 next, some score, coins to spend.
    {
        std::string error;
        auto store = hw::SqlitePreferenceStore::Open(prefs_, &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("Level", 3);
        store->SetFloat("Score", 100);
        store->SetFloat("Coin", 500);
    }
    // The shop's prices are the upgrade table's.
    std::ifstream tableFile(kAssets / "upgrades.json");
    const nlohmann::json table = nlohmann::json::parse(tableFile, nullptr, false);
    const nlohmann::json* prices = table.is_object() ? &table["gunner"]["levels"] : nullptr;
    ASSERT_TRUE(prices && prices->is_array() && !prices->empty());
    const float price = (*prices)[0]["price"].get<float>();
    const Layout ads = Layout::Load(kAssets / "templates" / "ads.json");
    const auto reward = BehaviourField(ads.Root(), "ads", "RewardedVideo");
    ASSERT_TRUE(reward && reward->is_number());

    StartGame(1200, 720, {});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(box_.scale, 1.5f);

    // Level 3 opens with the missile tutorial, which unlocks the missiles as it shows.
    Image before = Grab();
    Click(Menu("MainMenu/Play"));
    ASSERT_TRUE(WaitUntil([&] { return save_->Int("MissileUpgradeUnlock") == 1; }, 10))
        << "PLAY did not open the battle";
    ASSERT_TRUE(WaitForBoard(Hud("Tutorials/Tut3"), before, 8));
    before = Grab();
    Click(Hud("Tutorials/Tut3/Button"));
    ASSERT_TRUE(WaitForChange(Hud("Tutorials/Tut3"), before, 0.3, 5))
        << "the tutorial's button did not react";

    before = Grab();
    Click(Hud("PauseBtn"));
    ASSERT_TRUE(WaitForBoard(Hud("PauseBoard"), before, 5)) << "the pause button did not react";
    Click(Hud("PauseBoard/Shop"));
    // The battle asks for the shop, and the menu clears the request when it opens the shop.
    ASSERT_TRUE(WaitUntil([&] { return save_->Int("GoToShop") == 0; }, 10))
        << "the pause board's shop button did not lead to the shop";
    EXPECT_EQ(save_->Float("Coin"), 500.0f) << "a battle left unfinished pays nothing";

    before = Grab();
    Sleep(0.3);
    Click(ShopRow(0));
    ASSERT_TRUE(WaitForBoard(Menu("Shop/Panel/Buy"), before, 5))
        << "choosing the gunner's line showed no buy button";
    Click(Menu("Shop/Panel/Buy"));
    ASSERT_TRUE(WaitUntil([&] { return save_->Int("PlayerUpgrade") == 1; }, 5))
        << "the buy button did not buy";
    EXPECT_EQ(save_->Float("Coin"), 500.0f - price);

    before = Grab();
    Click(Menu("Shop/Panel/Back"));
    ASSERT_TRUE(WaitForBoard(Menu("MainMenu/Play"), before, 5)) << "the shop did not close";

    // The rewarded video pays when it has played to its end, not before.
    const Image mainMenu = Grab();
    Click(Menu("MainMenu/RewardVideo"));
    const auto videoStart = Clock::now();
    ASSERT_TRUE(WaitForChange(kWholeScreen, mainMenu, 0.5, 5)) << "no video after the +50 button";
    const float expected = 500.0f - price + reward->get<float>();
    ASSERT_TRUE(WaitUntil([&] { return save_->Float("Coin") == expected; }, 15))
        << "no reward after the video";
    EXPECT_GE(SecondsSince(videoStart), 4.5) << "the reward came before the video's end";
    Sleep(0.5);
    // The video's close button is drawn by the ad overlay, not a template: top right.
    Click({734, 414, 52, 52});
    ASSERT_TRUE(WaitUntil(
        [&] { return Difference(Grab(), mainMenu, box_.ToWindow(Menu("MainMenu/Play"))) < 0.05; },
        5))
        << "the video did not close";

    // Into battle again, where the sound button is the battle's own.
    before = Grab();
    Click(Menu("MainMenu/Play"));
    ASSERT_TRUE(WaitForBoard(Hud("Tutorials/Tut3"), before, 8)) << "PLAY did not open the battle";
    before = Grab();
    Click(Hud("Tutorials/Tut3/Button"));
    ASSERT_TRUE(WaitForChange(Hud("Tutorials/Tut3"), before, 0.3, 5));
    Click(Hud("SoundBtn"));
    ASSERT_TRUE(WaitUntil([&] { return save_->Int("Sound") == 0; }, 5))
        << "the battle's sound button did not react";

    CloseWindowAndExpectExit();
    EXPECT_EQ(save_->Int("Level"), 3);
    EXPECT_EQ(save_->Float("Score"), 100.0f);
    EXPECT_EQ(save_->Float("Coin"), expected);
    EXPECT_EQ(save_->Int("PlayerUpgrade"), 1);
    EXPECT_EQ(save_->Int("GoToShop"), 0);
    EXPECT_EQ(save_->Int("Sound"), 0);
}

}  // namespace

#else

TEST(WindowPlayTest, NeedsTheXlibHeaders) {
    GTEST_SKIP() << "playing in a window needs X11/Xlib.h (libx11-dev, which libsdl2-dev brings)";
}

#endif
