/*
 * Turns the argument list into an Options value or a one-line error. CLI11 only splits the line
 * into flags and raw text; a table pairs each value flag with a function that checks its text and
 * writes the field. ParseOptions then works in stages, and the first failure ends it: splitting,
 * unknown arguments, repeats and values flag by flag, and last the combinations that cannot go
 * together. Fields whose flags are absent keep the defaults set in Options.
 */
#include "run/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>

namespace run {

namespace {

// Accepts s only if the whole of it is a number that fits T. from_chars skips no spaces and takes
// no leading plus, so " 5" and "+5" fail, as does an empty string. "12abc" stops after the 2 and
// returns false with out already set to 12, so callers use out only on true.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// The pieces join into one string literal, so the pointer stays good for the whole run and nobody
// frees it. The defaults named in the text are typed by hand: a change to an initializer in
// Options needs the same change here.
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
           "  --assets DIR           folder of scenes, templates, sprites and sounds, used alone\n"
           "                         (without a sounds folder, the game's own sounds)\n"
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
           "  --ads fill|nofill|slow how the local ad network answers (default fill); the\n"
           "                         autoplay player then also takes the menu's rewarded video\n"
           "  --record FILE          write the session to a replay file as it is played\n"
           "  --replay FILE          play a replay file back (headless or in a window) and\n"
           "                         check that it reaches the recorded state at every frame\n"
           "\n"
           "A value may also be given as --flag=VALUE, as it must be when it starts with -.\n"
           "\n"
           "Exit status: 0 success, 2 bad input (flags, data, a save that is damaged or in\n"
           "use), 3 no display to open a window on (try --headless), 1 internal failure or\n"
           "progress that could not be saved.\n";
}

namespace {

// Why a flag that takes a value got none, from the arguments as they were given.
std::string NoValue(const std::vector<std::string>& args, const std::string& name) {
    // Looks for the spelling that left the value empty. "--level=" matches the first test; a lone
    // "--level" at the end breaks out to the plain message; "--level --mute" reports that the
    // option "--mute" stood where the value belonged.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name + "=") return "option " + name + " needs a value, got an empty one";
        if (args[i] != name) continue;
        if (i + 1 == args.size()) break;
        if (args[i + 1].empty()) return "option " + name + " needs a value, got an empty one";
        return "option " + name + " needs a value, got the option " + Quoted(args[i + 1]) +
               " (write " + name + "=VALUE for a value that starts with -)";
    }
    return "option " + name + " needs a value";
}

// Each flag that takes a value reads it here, with a message of its own for a value it
// cannot use.
using Take = std::function<bool(const std::string& v, Options& o, std::string& error)>;

// One row of the table. CLI11 writes the raw text into given through a reference, so rows must not
// move once they are registered; option points into the CLI::App and is good only while that
// lives.
struct ValueFlag {
    const char* name;
    Take take;
    std::string given{};
    CLI::Option* option = nullptr;
};

// Never refuses: ParseOptions has already turned away an empty value before it calls a Take.
Take Text(std::string Options::*field) {
    return [field](const std::string& v, Options& o, std::string&) {
        o.*field = v;
        return true;
    };
}

Take OneOf(std::string Options::*field, std::vector<std::string> allowed, std::string flag,
           std::string expects) {
    // Captures by copy, because the function is called long after OneOf's parameters are gone. The
    // match is exact, so "Human" is refused where "human" is allowed.
    return [=](const std::string& v, Options& o, std::string& error) {
        if (std::find(allowed.begin(), allowed.end(), v) == allowed.end()) {
            error = flag + " expects " + expects + ", got " + Quoted(v);
            return false;
        }
        o.*field = v;
        return true;
    };
}

// A whole number from least to most into `field` (a number or an optional one), else
// error names the flag and what it expects.
template <class T, class Field>
Take Number(Field Options::*field, T least, T most, std::string message) {
    // Parsing straight into T makes a number too big for the type fail in ParseNumber, before the
    // range test. For --level, 0 and 1001 parse but fall outside 1 to 1000. The field is written
    // only on success, so an optional one stays empty until a good value arrives.
    return [=](const std::string& v, Options& o, std::string& error) {
        T n{};
        if (!ParseNumber(v, n) || n < least || n > most) {
            error = message + ", got " + Quoted(v);
            return false;
        }
        o.*field = n;
        return true;
    };
}

}  // namespace

// Nothing is cut short for --help or --version: a line that also holds a bad flag still gives the
// error.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Values are checked in this table's order, not the command line's: with "--level 0 --ads
    // maybe" the message is about --ads.
    std::vector<ValueFlag> valued = {
        {"--autoplay-shop", OneOf(&Options::autoplayShop, {"none", "cheapest"}, "--autoplay-shop",
                                  "none or cheapest")},
        {"--autoplay-skill", OneOf(&Options::autoplaySkill, {"perfect", "human"},
                                   "--autoplay-skill", "perfect or human")},
        {"--windowed",
         [](const std::string& v, Options& o, std::string& error) {
             // "800x600" splits at index 3 into 800 and 600. "800x600x2" fails because "600x2" is
             // not wholly a number. The size limits come after both parses in the chain, so they
             // only ever test numbers that were read, and a missing x is caught before substr uses
             // its position.
             const auto x = v.find('x');
             int w = 0, h = 0;
             if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                 !ParseNumber(v.substr(x + 1), h) || w < 160 || h < 96 || w > 16384 ||
                 h > 16384) {
                 error = "--windowed expects WIDTHxHEIGHT (at least 160x96), got " + Quoted(v);
                 return false;
             }
             o.windowWidth = w;
             o.windowHeight = h;
             o.windowedGiven = true;
             return true;
         }},
        {"--prefs", Text(&Options::prefsPath)},
        {"--assets", Text(&Options::assetsDir)},
        {"--record", Text(&Options::record)},
        {"--replay", Text(&Options::replay)},
        {"--screenshot", Text(&Options::screenshot)},
        {"--ads",
         [](const std::string& v, Options& o, std::string& error) {
             // Set before the value is checked, which does no harm: a refused value makes
             // ParseOptions drop the whole Options. It also tells "--ads fill" from no flag at
             // all, though both leave ads as "fill".
             o.adsGiven = true;
             return OneOf(&Options::ads, {"fill", "nofill", "slow"}, "--ads",
                          "fill, nofill or slow")(v, o, error);
         }},
        {"--seed",
         [](const std::string& v, Options& o, std::string& error) {
             // The seed always holds a number, so this is what lets the --replay test below notice
             // even a typed "--seed 1".
             o.seedGiven = true;
             return Number(&Options::seed, uint64_t{0}, std::numeric_limits<uint64_t>::max(),
                           "--seed expects a whole number")(v, o, error);
         }},
        {"--level", Number(&Options::level, 1, 1000, "--level expects a level number from 1")},
        {"--frames", Number(&Options::frames, int64_t{1}, std::numeric_limits<int64_t>::max(),
                            "--frames expects a positive number")},
        {"--battles", Number(&Options::battles, 1, std::numeric_limits<int>::max(),
                             "--battles expects a positive number")},
    };
    // Names use CLI11's syntax, where a comma joins two spellings of one option; the member
    // pointer says which bool the loop below sets.
    struct BoolFlag {
        const char* names;
        bool Options::*field;
        CLI::Option* option = nullptr;
    } flags[] = {
        {"-h,--help", &Options::help},         {"--version", &Options::version},
        {"--check", &Options::check},          {"--headless", &Options::headless},
        {"--autoplay", &Options::autoplay},    {"--mute", &Options::mute},
        {"--fullscreen", &Options::fullscreen},
    };

    // CLI11 splits the arguments into flags and values (--flag VALUE or --flag=VALUE; a
    // value is never the next flag); what each value means, and the messages, are ours.
    CLI::App cli;
    // Removes CLI11's built-in help flag, which would clash with the -h,--help registered below
    // and stop the parse by throwing.
    cli.set_help_flag();
    // Leaves unknown arguments, stray words included, in remaining() instead of throwing, so that
    // the message can be written here.
    cli.allow_extras();
    // Without the override ban, "--mute=false" would be accepted and counted, and the count alone
    // would switch mute on.
    for (BoolFlag& f : flags) f.option = cli.add_flag(f.names)->disable_flag_override();
    // Allowing zero values lets a bare flag through with given empty, for NoValue to explain.
    // TakeLast keeps CLI11 from throwing on a repeat, so the count reaches the check for flags
    // given twice.
    for (ValueFlag& f : valued)
        f.option = cli.add_option(f.name, f.given)
                       ->expected(0, 1)
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // CLI11's vector overload expects the arguments last first and consumes them. Working on a
    // copy keeps args whole for the messages that search it later.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        cli.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // The one refusal CLI11 makes itself: a value given to a flag that takes none.
        for (const std::string& a : args) {
            // Splits at the first equals sign: "--mute=yes" gives the name "--mute" and the value
            // "yes".
            const std::size_t eq = a.find('=');
            if (eq == std::string::npos) continue;
            for (const BoolFlag& f : flags)
                if (a.substr(0, eq) == f.option->get_name()) {
                    error = "option " + a.substr(0, eq) + " takes no value, got " +
                            Quoted(a.substr(eq + 1));
                    return std::nullopt;
                }
        }
        error = std::string("cannot read the command line: ") + e.what();
        return std::nullopt;
    }
    if (const std::vector<std::string> extra = cli.remaining(); !extra.empty()) {
        error = "unknown option " + Quoted(extra.front()) + " (see --help)";
        return std::nullopt;
    }
    // A flag given twice is refused: which of the two was meant cannot be known.
    auto twice = [&](const CLI::Option* option, const std::string& name) {
        // Both spellings count towards one option, so "-h --help" is refused too, under the name
        // "--help".
        if (option->count() < 2) return false;
        error = "option " + name + " is given twice";
        return true;
    };
    for (BoolFlag& f : flags) {
        if (twice(f.option, f.option->get_name())) return std::nullopt;
        o.*f.field = f.option->count() > 0;
    }
    for (ValueFlag& f : valued) {
        if (f.option->count() == 0) continue;
        if (twice(f.option, f.name)) return std::nullopt;
        // Both "--seed" with nothing after it and "--seed=" end here; only the original arguments
        // can tell them apart.
        if (f.given.empty()) {
            error = NoValue(args, f.name);
            return std::nullopt;
        }
        if (!f.take(f.given, o, error)) return std::nullopt;
    }
    // The optional fields are tested for presence, not value. Flags about how the run is shown,
    // such as --headless, --mute or --screenshot, may go with a replay.
    if (!o.replay.empty() && (!o.record.empty() || o.autoplay || o.level || o.seedGiven ||
                              !o.prefsPath.empty() || o.frames || o.battles)) {
        error = "--replay plays the recorded session as it was: it takes no --record, "
                "--autoplay, --level, --seed, --prefs, --frames or --battles";
        return std::nullopt;
    }
    // Comes after the replay test, so --replay with --battles gets the replay message and not
    // advice to add --autoplay, which a replay refuses as well.
    if (o.battles && !o.autoplay) {
        error = "--battles needs --autoplay";
        return std::nullopt;
    }
    return o;
}

}  // namespace run
