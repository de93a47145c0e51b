#include "run/Options.h"

#include <charconv>
#include <cstdio>
#include <set>

namespace app {

namespace {

template <class T>
bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* UsageText() {
    return "Usage: humanwall [options]\n"
           "Human Wall: hold the wall of people against waves of enemies.\n"
           "\n"
           "  -h, --help             show this text and exit\n"
           "  --version              show the version and exit\n"
           "  --windowed WxH         window size in pixels (default 1280x768)\n"
           "  --fullscreen           fill the screen\n"
           "  --mute                 no sound\n"
           "  --prefs PATH           saved progress file (default "
           "$XDG_DATA_HOME/humanwall/prefs.sqlite3)\n"
           "  --assets DIR           folder of scenes, templates, sprites and sounds\n"
           "  --seed N               random seed (the same seed and input give the same run)\n"
           "  --level N              save level N and open its battle (for designers and tests)\n"
           "  --check                load every scene and template, report problems, and exit\n"
           "  --headless             no window, no sound, fixed frame time; runs until --frames or\n"
           "                         --battles ends it, or until interrupted (Ctrl+C)\n"
           "  --autoplay             let the computer play (aims, collects, buys upgrades); without\n"
           "                         --prefs it plays on a save of its own, kept in memory, and\n"
           "                         leaves your saved game as it is\n"
           "  --autoplay-shop RULE   what the autoplay player buys: cheapest (default) or none\n"
           "  --autoplay-skill SKILL perfect (default: sees all, never misses) or human\n"
           "                         (a person's reaction, finger speed and aim)\n"
           "  --frames N             stop after N frames\n"
           "  --battles N            stop after N battles (with --autoplay); prints one line per\n"
           "                         battle and a summary line at the end\n"
           "  --screenshot FILE.png  write the last frame to a PNG (works headless)\n"
           "  --ads fill|nofill|slow how the local ad network answers (default fill)\n"
           "  --record FILE          write the session to a replay file as it is played\n"
           "  --replay FILE          play a replay file back (headless or in a window) and\n"
           "                         check that it reaches the recorded state at every frame\n"
           "\n"
           "Exit status: 0 success, 2 bad input (flags, data, a save that is damaged or in\n"
           "use), 3 no display to open a window on (try --headless), 1 internal failure or\n"
           "progress that could not be saved.\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --flag=value gives a value that itself starts with "--".
        std::string a = args[i];
        std::optional<std::string> attached;
        if (const std::size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            attached = a.substr(eq + 1);
            a.resize(eq);
        }
        auto value = [&](std::string& out) {
            if (attached) {
                out = *attached;
                attached.reset();
            } else if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            } else if (args[i + 1].starts_with("--")) {
                error = "option " + a + " needs a value, got the option " + Quoted(args[i + 1]) +
                        " (write " + a + "=VALUE for a value that starts with --)";
                return false;
            } else {
                out = args[++i];
            }
            if (out.empty()) {
                error = "option " + a + " needs a value, got an empty one";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--autoplay-shop") {
            if (!value(v)) return std::nullopt;
            if (v != "none" && v != "cheapest") {
                error = "--autoplay-shop expects none or cheapest, got " + Quoted(v);
                return std::nullopt;
            }
            o.autoplayShop = v;
        } else if (a == "--autoplay-skill") {
            if (!value(v)) return std::nullopt;
            if (v != "perfect" && v != "human") {
                error = "--autoplay-skill expects perfect or human, got " + Quoted(v);
                return std::nullopt;
            }
            o.autoplaySkill = v;
        } else if (a == "--windowed") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 160 || h < 96 || w > 16384 || h > 16384) {
                error = "--windowed expects WIDTHxHEIGHT (at least 160x96), got " + Quoted(v);
                return std::nullopt;
            }
            o.windowWidth = w;
            o.windowHeight = h;
            o.windowedGiven = true;
        } else if (a == "--prefs") {
            if (!value(o.prefsPath)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.record)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--ads") {
            if (!value(v)) return std::nullopt;
            if (v != "fill" && v != "nofill" && v != "slow") {
                error = "--ads expects fill, nofill or slow, got " + Quoted(v);
                return std::nullopt;
            }
            o.ads = v;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.seed)) {
                error = "--seed expects a whole number, got " + Quoted(v);
                return std::nullopt;
            }
            o.seedGiven = true;
        } else if (a == "--level") {
            int n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 1 || n > 1000) {
                error = "--level expects a level number from 1, got " + Quoted(v);
                return std::nullopt;
            }
            o.level = n;
        } else if (a == "--frames") {
            int64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 1) {
                error = "--frames expects a positive number, got " + Quoted(v);
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--battles") {
            int n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 1) {
                error = "--battles expects a positive number, got " + Quoted(v);
                return std::nullopt;
            }
            o.battles = n;
        } else {
            error = "unknown option " + Quoted(a) + " (see --help)";
            return std::nullopt;
        }
        if (attached) {
            error = "option " + a + " takes no value, got " + Quoted(*attached);
            return std::nullopt;
        }
        if (!given.insert(a == "-h" ? "--help" : a).second) {
            error = "option " + a + " is given twice";
            return std::nullopt;
        }
    }
    if (!o.replay.empty() && (!o.record.empty() || o.autoplay || o.level || o.seedGiven ||
                              !o.prefsPath.empty() || o.frames || o.battles)) {
        error = "--replay plays the recorded session as it was: it takes no --record, "
                "--autoplay, --level, --seed, --prefs, --frames or --battles";
        return std::nullopt;
    }
    if (o.battles && !o.autoplay) {
        error = "--battles needs --autoplay";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
