// Runs the real humanwall binary, as a player or a designer would.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "game/replay/ReplayFile.h"
#include "tests/support/FreshDir.h"
#include "tests/support/BattleLines.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

RunResult Humanwall(const std::string& args,
                    const std::string& environment =
                        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=/tmp",
                    const std::string& binary = HW_BINARY) {
    std::string cmd = environment + " " + binary + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

struct TempDir {
    fs::path path;
    TempDir() : path(hw::test::FreshTempDir("hw-e2e")) {}
    ~TempDir() { fs::remove_all(path); }
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProgramTest, HelpVersionAndBadFlags) {
    RunResult help = Humanwall("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--autoplay"), std::string::npos);
    EXPECT_EQ(Humanwall("--version").status, 0);
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {{"--frobnicate", "unknown option \"--frobnicate\""},
                 {"--level zero", "--level expects"},
                 {"--windowed 10", "--windowed expects"},
                 {"--seed", "needs a value"},
                 {"--ads sometimes", "--ads expects"},
                 {"--replay a.hwr --seed 3", "--replay plays the recorded session as it was"},
                 {"--replay missing.hwr", "--replay missing.hwr: cannot read it"},
                 // A value is never the next flag; one that starts with - is given with =.
                 {"--prefs --headless", "option --prefs needs a value, got the option \"--headless\""},
                 {"--seed=", "option --seed needs a value, got an empty one"},
                 {"--level=0", "--level expects a level number from 1, got \"0\""},
                 {"--mute=yes", "option --mute takes no value, got \"yes\""},
                 {"--check --check", "option --check is given twice"},
                 {"-h --help", "option --help is given twice"},
                 {"-x", "unknown option \"-x\""},
                 {"--headless extra", "unknown option \"extra\""}};
    for (const Case& c : cases) {
        RunResult r = Humanwall(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    }
}

// Every file and folder under a folder, with its contents, to see that nothing was made.
std::string Listing(const fs::path& dir) {
    std::string s;
    // Appended piece by piece: GCC 12 at -O3 takes a chain of + joins for overlapping copies.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        s.append(e.path().string());
        if (e.is_regular_file()) s.append(" ").append(Slurp(e.path()));
        s.append("\n");
    }
    return s;
}

// A save the game made, at that level.
::testing::AssertionResult SaveAtLevel(const std::string& path, int level) {
    std::string error;
    auto store = hw::SqlitePreferenceStore::Open(path, &error);
    if (!store) return ::testing::AssertionFailure() << error;
    store->SetInt("Level", level);
    return ::testing::AssertionSuccess();
}

// Bad input ends at once with exit 2 and one line saying what is wrong, before any file or
// folder is made or changed: the save (made beforehand at level 11) keeps its level.
TEST(ProgramTest, BadInputEndsBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string d = dir.path.string();
    const std::string save = d + "/save.sqlite3";
    ASSERT_TRUE(SaveAtLevel(save, 11));
    fs::create_directories(dir.path / "onlyscenes" / "scenes");
    struct Case {
        std::string args;
        const char* message;
    } cases[] = {
        {"--screenshot " + d + "/missing/shot.png --prefs " + d + "/p.sqlite3",
         "missing\" does not exist"},
        {"--screenshot " + d + " --prefs " + d + "/p.sqlite3", "is a folder"},
        {"--prefs ''", "option --prefs needs a value, got an empty one"},
        {"--assets '' --prefs " + save, "option --assets needs a value, got an empty one"},
        {"--seed 1 --seed 2 --prefs " + save, "option --seed is given twice"},
        {"--level 2 --level 3 --prefs " + save, "option --level is given twice"},
        {"--prefs " + save + " --prefs " + save, "option --prefs is given twice"},
        {"--prefs " + d + "/new/folder/p.sqlite3", "new/folder\" does not exist"},
        {"--assets " + d + "/onlyscenes --prefs " + d + "/p.sqlite3",
         "onlyscenes/scenes/Menu.json: file not found"},
        {"--level 16 --prefs " + save, "--level expects a level from 1 to 15, got 16"},
        {"--level 20 --prefs " + save, "--level expects a level from 1 to 15, got 20"},
        {"--seed \"$(printf '1\\n2')\" --prefs " + save,
         "--seed expects a whole number, got \"1\\n2\""},
        {"--prefs /proc/version", "not a save file"},
    };
    const std::string before = Listing(dir.path);
    for (const Case& c : cases) {
        RunResult r = Humanwall("--headless --frames 2 " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
        // One line for each problem; a save that is refused adds how to play with another.
        const int lines =
            c.args.starts_with("--assets " + d) || c.args == "--prefs /proc/version" ? 2 : 1;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), lines)
            << c.args << ": " << r.output;
        EXPECT_EQ(Listing(dir.path), before) << c.args;
    }
    // A run that cannot open its window has not touched the saved level either.
    RunResult noDisplay =
        Humanwall("--level 4 --prefs " + save,
                  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(noDisplay.status, 3) << noDisplay.output;
    EXPECT_EQ(Listing(dir.path), before);
}

// What the flags name is looked at before anything is made: a file is written only as a
// plain file (or a new one) in a folder that takes files, a file is read only when it is a
// plain file no larger than the game reads, and no file of the run is written over another.
// Each case ends at once with exit 2 and one line naming the flag and the path, and leaves
// the folder (its pipe, its save, everything) as it was; a read of a pipe would wait forever,
// which the timeout turns into a failure.
TEST(ProgramTest, EveryPathIsCheckedBeforeTheRun) {
    TempDir dir;
    const std::string d = dir.path.string();
    const std::string save = d + "/save.sqlite3";
    ASSERT_TRUE(SaveAtLevel(save, 11));
    // The player's own save, where the game keeps it for this run.
    fs::create_directories(dir.path / "xdg" / "humanwall");
    fs::copy_file(save, dir.path / "xdg" / "humanwall" / "prefs.sqlite3");
    const std::string pipe = d + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(dir.path / "folder");
    std::ofstream(dir.path / "old.hwr") << "an old recording";
    // Sparse: more than a replay can be, without writing it (and beside the folder, which is
    // read whole after each case).
    TempDir beside;
    const fs::path huge = beside.path / "huge.hwr";
    std::ofstream(huge).close();
    fs::resize_file(huge, (64u << 20) + 1);
    game::Replay forged;
    forged.version = "1.0\x1b[2J\nforged";
    std::ofstream(dir.path / "forged.hwr", std::ios::binary) << game::EncodeReplay(forged);
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--prefs " + save + " --record " + d + "/folder", "--record \"" + d + "/folder\" is a folder"},
        {"--prefs " + save + " --record " + d + "/missing/x.hwr", "missing\" does not exist"},
        {"--prefs " + save + " --record /proc/x.hwr", "--record \"/proc/x.hwr\": the folder \"/proc\" takes no new file"},
        {"--prefs " + save + " --record " + pipe, "--record \"" + pipe + "\" is a named pipe, not a plain file"},
        {"--prefs " + save + " --record /dev/full", "--record \"/dev/full\" is a device, not a plain file"},
        {"--prefs " + save + " --screenshot " + pipe, "--screenshot \"" + pipe + "\" is a named pipe"},
        {"--prefs " + save + " --screenshot /proc/s.png", "--screenshot \"/proc/s.png\": the folder \"/proc\" takes no new file"},
        {"--prefs " + pipe, "--prefs \"" + pipe + "\" is a named pipe, not a plain file"},
        {"--replay " + pipe, "--replay \"" + pipe + "\" is a named pipe, not a plain file"},
        {"--replay " + d + "/folder", "--replay \"" + d + "/folder\" is a folder, not a plain file"},
        {"--replay /dev/zero", "--replay \"/dev/zero\" is a device, not a plain file"},
        {"--replay " + huge.string(), "huge.hwr: the file is larger than 64 MiB"},
        // The file's own text is shown escaped, on the one line.
        {"--replay " + d + "/forged.hwr", "1.0\\x1b[2J\\nforged"},
        {"--prefs " + save + " --record " + save, "--record \"" + save + "\" is the same file as --prefs"},
        {"--prefs " + save + " --screenshot " + d + "/./save.sqlite3", "is the same file as --prefs"},
        {"--screenshot " + d + "/xdg/humanwall/prefs.sqlite3", "is the same file as the save"},
        {"--prefs " + save + " --record " + d + "/new --screenshot " + d + "/folder/../new",
         "--record \"" + d + "/new\" is the same file as --screenshot"},
        {"--replay " + d + "/old.hwr --screenshot " + d + "/old.hwr",
         "--replay \"" + d + "/old.hwr\" is the same file as --screenshot"},
    };
    const std::string env = "timeout 60 env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                            "XDG_RUNTIME_DIR=/tmp XDG_DATA_HOME=" + d + "/xdg";
    const std::string before = Listing(dir.path);
    for (const Case& c : cases) {
        RunResult r = Humanwall("--headless " + c.args, env);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1)
            << c.args << ": " << r.output;
        EXPECT_EQ(Listing(dir.path), before) << c.args;
    }
    // A value that starts with "--" is given with "=".
    RunResult odd = Humanwall("--headless --frames 2 --prefs=--odd.sqlite3 --screenshot=--odd.png",
                              "cd " + d + " && " + env);
    EXPECT_EQ(odd.status, 0) << odd.output;
    EXPECT_TRUE(fs::is_regular_file(dir.path / "--odd.sqlite3"));
    EXPECT_TRUE(fs::is_regular_file(dir.path / "--odd.png"));
}

// Runs a shell script with folder d mounted as a 512 KiB tmpfs, in a mount namespace of its
// own: a disk that can be filled (root only). nullopt where that cannot be done here.
std::optional<RunResult> OnATinyDisk(const std::string& d, const std::string& script) {
    if (Humanwall("--version", "unshare -m true &&").status != 0) return std::nullopt;
    RunResult r = Humanwall("--version >/dev/null; unshare -m sh -c 'mount -t tmpfs -o size=512k tmpfs " +
                                d + " || exit 77; " + script + "'",
                            "");
    if (r.status == 77) return std::nullopt;
    return r;
}

const std::string kHeadlessEnv = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=/tmp ";

// On a full disk every battle says its progress was not saved, one line names the file and
// the reason, and the exit status is not 0. The disk is a small tmpfs in a mount namespace
// of its own (root only; skipped elsewhere).
TEST(ProgramTest, ProgressThatCannotBeSavedOnAFullDiskIsReported) {
    TempDir dir;
    const std::string d = dir.path.string(), bin = HW_BINARY, env = kHeadlessEnv;
    // A save made while there is room, then the disk filled but for its shared-memory index.
    const std::string script = env + bin +
        " --headless --frames 5 --prefs " + d + "/p.sqlite3 >/dev/null 2>&1 || exit 78; " +
        "dd if=/dev/zero of=" + d + "/reserve bs=1k count=48 2>/dev/null; dd if=/dev/zero of=" +
        d + "/fill bs=4k 2>/dev/null; rm " + d + "/reserve; " + env + bin +
        " --headless --autoplay --battles 3 --seed 3 --prefs " + d + "/p.sqlite3";
    const std::optional<RunResult> run = OnATinyDisk(d, script);
    if (!run) GTEST_SKIP() << "cannot mount a tmpfs of its own here";
    const RunResult& r = *run;
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("progress could not be saved: " + d + "/p.sqlite3: "),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("database or disk is full"), std::string::npos) << r.output;
    const std::vector<std::string> battles = hw::test::EachBattleLine(r.output);
    EXPECT_EQ(battles.size(), 3u) << r.output;
    for (const std::string& line : battles)
        EXPECT_TRUE(line.ends_with(" progress not saved")) << line;
}

// A disk with no room at all when the game starts: a save that is there is played on, read
// in memory, with every battle saying its progress was not saved and exit 1; a new save that
// cannot be made says why (exit 2) and leaves no file behind. The disk is a small tmpfs in a
// mount namespace of its own (root only; skipped elsewhere).
TEST(ProgramTest, ADiskFullAtTheStartIsWhatTheReadmeSays) {
    TempDir dir;
    const std::string d = dir.path.string(), bin = HW_BINARY, env = kHeadlessEnv;
    const std::string script = env + bin +
        " --headless --level 3 --frames 5 --prefs " + d + "/p.sqlite3 >/dev/null 2>&1 || exit 78; " +
        "dd if=/dev/zero of=" + d + "/fill bs=4k 2>/dev/null; " + env + bin +
        " --headless --autoplay --battles 2 --seed 3 --prefs " + d + "/p.sqlite3; echo \"old=$?\"; " +
        env + bin + " --headless --frames 5 --prefs " + d + "/new.sqlite3; echo \"new=$?\"; " +
        "rm " + d + "/fill; ls -A " + d + " | xargs echo files:; " + env + bin +
        " --headless --autoplay --battles 1 --seed 3 --prefs " + d + "/p.sqlite3";
    const std::optional<RunResult> run = OnATinyDisk(d, script);
    if (!run) GTEST_SKIP() << "cannot mount a tmpfs of its own here";
    const RunResult& r = *run;
    EXPECT_EQ(r.status, 0) << r.output;
    // The old save plays on from level 3, and each battle says it was not saved.
    EXPECT_NE(r.output.find("old=1\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("progress could not be saved: " + d + "/p.sqlite3: "),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("battle 1 level 3 "), std::string::npos) << r.output;
    const std::vector<std::string> battles = hw::test::EachBattleLine(r.output);
    EXPECT_EQ(std::count_if(battles.begin(), battles.end(),
                            [](const std::string& line) {
                                return line.ends_with(" progress not saved");
                            }),
              2)
        << r.output;
    // The new one is refused, with the reason, and is not there.
    EXPECT_NE(r.output.find("new=2\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(d + "/new.sqlite3: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("disk is full"), std::string::npos) << r.output;
    const std::size_t files = r.output.find("files: ");
    ASSERT_NE(files, std::string::npos) << r.output;
    const std::string listed = r.output.substr(files, r.output.find('\n', files) - files);
    EXPECT_EQ(listed.find("new.sqlite3"), std::string::npos) << listed;
    EXPECT_NE(listed.find("p.sqlite3"), std::string::npos) << listed;
    // With room again, the save is whole and plays from where it was.
    const std::size_t again = r.output.rfind("battle 1 level 3 ");
    EXPECT_NE(again, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" progress not saved", again), std::string::npos) << r.output;
}

// The whole exit-status rule, as --help and the README give it: 0 success, 2 bad input
// (flags, data, a damaged save), 3 no display to open a window on, 1 internal failure.
TEST(ProgramTest, ExitStatusesFollowTheRule) {
    TempDir dir;
    const std::string prefs = " --prefs " + (dir.path / "p.sqlite3").string();
    const std::string damaged = (dir.path / "damaged.sqlite3").string();
    std::ofstream(damaged, std::ios::binary) << "this is not a saved game, just some bytes";
    const std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy";
    const std::string dummy = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=/tmp";
    struct Case {
        std::string args;
        std::string environment;
        int status;
    };
    const Case cases[] = {
        {"--help", dummy, 0},
        {"-h", dummy, 0},
        {"--version", dummy, 0},
        {"--check", dummy, 0},
        {"--headless --frames 2" + prefs, dummy, 0},
        {"--frobnicate", dummy, 2},
        {"--battles 2", dummy, 2},
        {"--check --assets " + std::string(HW_TEST_FIXTURES) + "/broken", dummy, 2},
        {"--assets " + (dir.path / "nowhere").string() + prefs, dummy, 2},
        {"--headless --frames 2 --prefs " + damaged, dummy, 2},
        {"--headless --frames 2 --level 20" + prefs, dummy, 2},
        {"--headless --frames 2 --screenshot " + dir.path.string() + prefs, dummy, 2},
        {prefs, noDisplay, 3},
        {prefs, noDisplay + " DISPLAY=:8765", 3},
        // A device is not a file to write a picture into: refused before the run.
        {"--headless --frames 2 --screenshot /dev/full" + prefs, dummy, 2},
    };
    for (const Case& c : cases) {
        RunResult r = Humanwall(c.args, c.environment);
        EXPECT_EQ(r.status, c.status) << c.environment << " humanwall " << c.args << "\n"
                                      << r.output;
    }
}

TEST(ProgramTest, WithoutADisplayOneLineShowsHowToWatchHeadless) {
    TempDir dir;
    RunResult r =
        Humanwall("--prefs " + (dir.path / "p.sqlite3").string(),
                  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless --autoplay"), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

// Without --frames or --battles a headless run goes on until it is interrupted, so Ctrl+C
// must end it: timeout answers 124 when its signal ended the program, 137 when it had to
// kill it.
TEST(ProgramTest, HeadlessWithoutAnEndStopsOnCtrlC) {
    TempDir dir;
    RunResult r = Humanwall("--headless --prefs " + (dir.path / "p.sqlite3").string(),
                            "timeout -s INT -k 20 3 env SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.status, 124) << r.output;
}

TEST(ProgramTest, CheckPassesOnTheGamesOwnData) {
    RunResult r = Humanwall("--check");
    EXPECT_EQ(r.status, 0) << r.output;
    // The game's own data is where it is, sounds and all: nothing was taken from elsewhere.
    EXPECT_EQ(r.output.find("taken from"), std::string::npos) << r.output;
}

TEST(ProgramTest, CheckReportsEveryProblemOfBadDataWithFileAndPath) {
    RunResult r = Humanwall(std::string("--check --assets ") + HW_TEST_FIXTURES + "/broken");
    EXPECT_EQ(r.status, 2) << r.output;
    for (const char* expected : {
             "GamePlay.json: /entities/0/behaviours/GameController/coinFactor: expected an "
             "integer, got \"two\"",
             "/levels/0/phases/0/enemyAmount: expected an integer, got \"three\"",
             "/normalOnGround: no template file \"templates/missing.json\"",
             "/bigOnAir: template \"templates/rock.json\" has no Enemy or EnemyBoom or "
             "EnemyMelee or EnemyShip behaviour at its root",
             "/pointPullCoin: no entity at path \"Nowhere\"",
             "/wallHP: expected a value between 1 and 100000, got -5",
             "/colour: unknown key",
             "bad_sprite.json: /components/0/sprite",
             "loop.json: /children/0/children/0/template: template \"templates/loop.json\" "
             "contains itself",
             "carrier.json: /behaviours/EnemyShip/miniEnemyTemplate: template "
             "\"templates/carrier.json\" has no MiniEnemy behaviour at its root",
             // The shop's table refuses a missing level and a missing text.
             "upgrades.json: /gunner/levels/2/text: a value is required",
             "upgrades.json: /grenade/levels: expected 6 levels, got 5",
         })
        EXPECT_NE(r.output.find(expected), std::string::npos) << "missing: " << expected << "\n"
                                                              << r.output;
    EXPECT_EQ(r.output.find("Segmentation"), std::string::npos);
}

// A damaged copy of the game's data: a scene gone, a sprite, a sound and the bold font cut in
// half. --check names each once; a run refuses to start (exit 2) before making the save.
TEST(ProgramTest, CheckAndARunRefuseADamagedAssetFolder) {
    TempDir dir;
    const fs::path assets = dir.path / "assets";
    fs::copy(fs::path(HW_TEST_FIXTURES).parent_path().parent_path() / "assets", assets,
             fs::copy_options::recursive);
    auto cutInHalf = [](const fs::path& from, const fs::path& to) {
        const std::string bytes = Slurp(from);
        fs::create_directories(to.parent_path());
        std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    };
    cutInHalf(assets / "sprites" / "coin.svg", assets / "sprites" / "coin.svg");
    cutInHalf(assets / "sprites" / "ad_full.svg", assets / "sprites" / "ad_full.svg");
    cutInHalf("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
              assets / "fonts" / "DejaVuSans-Bold.ttf");
    fs::path sound;
    for (const auto& e : fs::directory_iterator(fs::path(HW_BINARY).parent_path() / "generated" / "sounds"))
        if (e.path().extension() == ".ogg") sound = e.path();
    ASSERT_FALSE(sound.empty());
    cutInHalf(sound, assets / "sounds" / sound.filename());
    fs::remove(assets / "scenes" / "Menu.json");

    RunResult check = Humanwall("--check --assets " + assets.string());
    EXPECT_EQ(check.status, 2) << check.output;
    for (const std::string& expected : {
             std::string("scenes/Menu.json: file not found (the game loads it)"),
             std::string("sprites/coin.svg\" is cut short"),
             // Named only by code, never by a scene or template.
             std::string("sprites/ad_full.svg\" is cut short"),
             "sounds/" + sound.filename().string() + ": page ",
             // The half of an Ogg file ends inside one of its pages.
             std::string(") is cut short ("),
             std::string("fonts/DejaVuSans-Bold.ttf cannot be used"),
         }) {
        const std::size_t at = check.output.find(expected);
        EXPECT_NE(at, std::string::npos) << "missing: " << expected << "\n" << check.output;
        EXPECT_EQ(check.output.find(expected, at + 1), std::string::npos)
            << "twice: " << expected << "\n" << check.output;
    }

    fs::remove_all(assets / "scenes");
    fs::copy(fs::path(HW_TEST_FIXTURES).parent_path().parent_path() / "assets" / "scenes",
             assets / "scenes");
    const fs::path save = dir.path / "p.sqlite3";
    RunResult run = Humanwall("--headless --frames 2 --assets " + assets.string() +
                              " --prefs " + save.string());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("DejaVuSans-Bold.ttf cannot be used"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(save));
}

// --assets DIR is checked and played as it stands: a copy missing a template is refused even
// where the game is installed with the whole data beside it. Only the sounds, which the build
// makes and a copy of the source folder lacks, come from the game's own data, and --check
// names each one it took from there.
TEST(ProgramTest, AnAssetsFolderIsCheckedAlone) {
    TempDir dir;
    const fs::path source = fs::path(HW_TEST_FIXTURES).parent_path().parent_path() / "assets";
    // An installed tree, as cmake --install lays it out: the binary finds its data from its
    // own place.
    const fs::path bin = dir.path / "usr" / "bin" / "humanwall";
    const fs::path data = dir.path / "usr" / "share" / "humanwall";
    fs::create_directories(bin.parent_path());
    fs::create_directories(data.parent_path());
    fs::copy_file(HW_BINARY, bin);
    fs::copy(source, data, fs::copy_options::recursive);
    fs::copy(fs::path(HW_BINARY).parent_path() / "generated" / "sounds", data / "sounds");
    std::vector<std::string> sounds;
    for (const auto& e : fs::directory_iterator(data / "sounds"))
        if (e.path().extension() == ".ogg") sounds.push_back("sounds/" + e.path().filename().string());
    ASSERT_FALSE(sounds.empty());

    const fs::path copy = dir.path / "copy";
    fs::copy(source, copy, fs::copy_options::recursive);
    RunResult whole = Humanwall("--check --assets " + copy.string(),
                                "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", bin.string());
    EXPECT_EQ(whole.status, 0) << whole.output;
    const std::string taken =
        "not in --assets \"" + copy.string() + "\", taken from \"" + data.string() + "\": ";
    const std::size_t at = whole.output.find(taken);
    ASSERT_NE(at, std::string::npos) << whole.output;
    const std::string named = whole.output.substr(at, whole.output.find('\n', at) - at);
    for (const std::string& sound : sounds)
        EXPECT_NE(named.find(sound), std::string::npos) << sound << " is not named: " << named;
    EXPECT_EQ(named.find("templates/"), std::string::npos) << named;

    fs::remove(copy / "templates" / "coin.json");
    RunResult missing = Humanwall("--check --assets " + copy.string(),
                                  "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", bin.string());
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("no template file \"templates/coin.json\""), std::string::npos)
        << missing.output;
}

// Every scene and template needs the layer names, but a broken physics.json is one problem
// and is reported as one line.
TEST(ProgramTest, CheckReportsABrokenPhysicsFileOnce) {
    TempDir dir;
    fs::create_directories(dir.path / "scenes");
    std::ofstream(dir.path / "physics.json") << R"({"layers": 5})";
    RunResult r = Humanwall("--check --assets " + dir.path.string());
    EXPECT_EQ(r.status, 2) << r.output;
    const std::string line = "physics.json: /layers: expected a list of layer names";
    const std::size_t first = r.output.find(line);
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(line, first + 1), std::string::npos) << r.output;
}

TEST(ProgramTest, ADamagedSaveIsReportedAndLeftUntouched) {
    TempDir dir;
    fs::path prefs = dir.path / "prefs.sqlite3";
    std::ofstream(prefs, std::ios::binary) << "this is not a saved game, just some bytes";
    const std::string before = Slurp(prefs);
    RunResult r = Humanwall("--headless --frames 3 --prefs " + prefs.string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(prefs.string()), std::string::npos) << r.output;
    EXPECT_EQ(Slurp(prefs), before);
}

TEST(ProgramTest, ProgressSurvivesARestart) {
    TempDir dir;
    fs::path prefs = dir.path / "prefs.sqlite3";
    RunResult first = Humanwall("--headless --level 4 --frames 10 --prefs " + prefs.string());
    ASSERT_EQ(first.status, 0) << first.output;
    RunResult second = Humanwall("--headless --frames 10 --prefs " + prefs.string());
    ASSERT_EQ(second.status, 0) << second.output;
    std::string error;
    auto store = hw::SqlitePreferenceStore::Open(prefs, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->GetInt("Level", 1), 4);
}

// Watching the game play itself never moves the player's own progress on: without --prefs
// the autoplay player starts from level 1 on a save of its own.
TEST(ProgramTest, AutoplayWithoutPrefsLeavesThePlayersSaveAsItIs) {
    TempDir dir;
    fs::path save = dir.path / "humanwall" / "prefs.sqlite3";
    fs::create_directories(save.parent_path());
    {
        std::string error;
        auto store = hw::SqlitePreferenceStore::Open(save, &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("Level", 3);
        store->SetFloat("Coin", 250);
    }
    const std::string before = Slurp(save);
    const std::string env = "SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + dir.path.string();
    for (int run = 0; run < 2; ++run) {
        RunResult r = Humanwall("--headless --autoplay --battles 1", env);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("battle 1 level 1 "), std::string::npos) << r.output;
    }
    EXPECT_EQ(Slurp(save), before);
}

TEST(ProgramTest, HeadlessScreenshotWritesAPng) {
    TempDir dir;
    fs::path shot = dir.path / "shot.png";
    RunResult r = Humanwall("--headless --level 4 --frames 30 --prefs " +
                            (dir.path / "p.sqlite3").string() + " --screenshot " + shot.string());
    ASSERT_EQ(r.status, 0) << r.output;
    std::string png = Slurp(shot);
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

// The summary line of an autoplay run ends with the world's state hash. One seed gives one
// hash on every run and on every build: the sanitizer build that runs this test and the
// release build (test.sh builds it first) must agree with each other and with the value
// pinned here. A change that alters how the game plays changes the pin, on purpose only.
constexpr const char* kPinned = "hash 94ad4cf6";

// Every hash pinned above, with the play version the game had when it was pinned. A change
// that moves the hash moves the pin, adds a row and raises kPlayVersion
// (game/replay/PlayVersion.h), so that replays recorded before it are refused up front
// rather than drifting. Rows are added, never edited.
struct PinnedPlay {
    uint32_t playVersion;
    const char* hash;
};
constexpr PinnedPlay kPinnedPlays[] = {
    {1, "hash 94ad4cf6"},
};

TEST(ProgramTest, ThePinnedHashIsThatOfThisPlayVersion) {
    const PinnedPlay& latest = kPinnedPlays[std::size(kPinnedPlays) - 1];
    EXPECT_STREQ(latest.hash, kPinned)
        << "the pinned hash moved: add its row with a raised play version";
    EXPECT_EQ(latest.playVersion, game::kPlayVersion)
        << "the play version is not the one the pinned hash was taken at";
    for (std::size_t i = 1; i < std::size(kPinnedPlays); ++i) {
        EXPECT_GT(kPinnedPlays[i].playVersion, kPinnedPlays[i - 1].playVersion) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_STRNE(kPinnedPlays[i].hash, kPinnedPlays[j].hash) << i << " " << j;
    }
}

TEST(ProgramTest, AutoplayEndsWithTheSameStateHashOnEveryRunAndBuild) {
    auto summary = [](const std::string& binary) {
        TempDir dir;
        RunResult r = Humanwall("--headless --autoplay --battles 2 --seed 4 --prefs " +
                                    (dir.path / "p.sqlite3").string(),
                                "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=/tmp",
                                binary);
        EXPECT_EQ(r.status, 0) << r.output;
        const std::size_t at = r.output.find("summary ");
        return at == std::string::npos ? r.output : r.output.substr(at);
    };
    const std::string first = summary(HW_BINARY);
    const std::size_t hash = first.find(" hash ");
    ASSERT_NE(hash, std::string::npos) << first;
    EXPECT_EQ(first.size() - hash, std::string(" hash 0123abcd\n").size()) << first;
    EXPECT_EQ(summary(HW_BINARY), first);
    EXPECT_NE(first.find(kPinned), std::string::npos) << first;
    if (!fs::exists(HW_RELEASE_BINARY)) {
        GTEST_SKIP() << "no release build at " << HW_RELEASE_BINARY << " to compare with";
    }
    EXPECT_EQ(summary(HW_RELEASE_BINARY), first)
        << "the release build plays another game (or is older than this one)";
}


using hw::test::BattleLines;

// Three autoplay battles recorded, then played back headless from the file alone: the
// same battle lines and the same state hash at every battle's end and every frame.
// A file of another version, cut short or damaged is refused with exit 2; a replay
// that drifts says at which frame it first differed.
TEST(ProgramTest, ARecordedAutoplaySessionReplaysToTheSameHashes) {
    TempDir dir;
    const fs::path file = dir.path / "three.hwr";
    // From saved progress: the session opens at level 2.
    const RunResult played = Humanwall("--headless --autoplay --autoplay-skill human --battles 3 --seed 6 --level 2 --prefs " +
                                       (dir.path / "p.sqlite3").string() + " --record " + file.string());
    ASSERT_EQ(played.status, 0) << played.output;
    const std::string lines = BattleLines(played.output);
    ASSERT_NE(lines.find("battle 3 "), std::string::npos) << played.output;
    ASSERT_NE(lines.find(" hash "), std::string::npos) << played.output;

    const RunResult again = Humanwall("--headless --replay " + file.string());
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(BattleLines(again.output), lines);
    EXPECT_NE(again.output.find("the state matched the recording after every one"), std::string::npos)
        << again.output;

    std::string error;
    const std::string bytes = Slurp(file);
    auto replay = game::DecodeReplay(bytes, HW_VERSION, error);
    ASSERT_TRUE(replay) << error;
    int battleEnds = 0;
    for (const game::ReplayFrame& f : replay->frames) battleEnds += f.battleEnd ? 1 : 0;
    EXPECT_EQ(battleEnds, 3) << "each battle's end keeps its full hash";
    ASSERT_EQ(replay->saved.size(), 1u) << "the starting progress is recorded";
    EXPECT_EQ(replay->saved[0].key, "Level");
    EXPECT_EQ(replay->saved[0].i, 2);
    EXPECT_EQ(replay->firstScene, "GamePlay");

    auto write = [&](const std::string& name, const std::string& content) {
        const fs::path p = dir.path / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    };
    std::string otherVersion = bytes;
    const std::size_t v = otherVersion.find(HW_VERSION);
    ASSERT_NE(v, std::string::npos);
    otherVersion[v] = otherVersion[v] == '9' ? '8' : '9';
    std::string flipped = bytes;
    flipped[bytes.size() * 2 / 3] = static_cast<char>(flipped[bytes.size() * 2 / 3] ^ 0x21);
    game::Replay laterPlay = *replay;
    laterPlay.playVersion = game::kPlayVersion + 1;
    std::string beforePlayVersion = bytes;
    beforePlayVersion[4] = 1;
    struct Case {
        const char* name;
        std::string content;
        const char* says;
    } cases[] = {
        {"other-version.hwr", otherVersion, "recorded by version"},
        {"other-play-version.hwr", game::EncodeReplay(laterPlay),
         "only a game of play version "},
        {"before-play-version.hwr", beforePlayVersion,
         "recorded before replays named their play version"},
        {"cut.hwr", bytes.substr(0, bytes.size() / 2), "truncated"},
        {"damaged.hwr", flipped, "damaged"},
        {"not-a-replay.hwr", "battle 1 level 1 victory", "not a replay file"},
    };
    for (const Case& c : cases) {
        const RunResult r = Humanwall("--headless --replay " + write(c.name, c.content));
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
    }

    // Move one press of the recording elsewhere: the replay drifts from there on.
    game::Replay drifted = *replay;
    std::size_t at = 0;
    for (std::size_t i = drifted.frames.size() / 2; i < drifted.frames.size() && !at; ++i)
        for (game::ReplayEvent& e : drifted.frames[i].events)
            if (e.kind == game::ReplayEvent::Kind::Move) {
                e.pos = {e.pos.x - 150, e.pos.y + 90};
                at = i + 1;
                break;
            }
    ASSERT_GT(at, 0u);
    const RunResult d = Humanwall("--headless --replay " + write("drifted.hwr", game::EncodeReplay(drifted)));
    EXPECT_EQ(d.status, 1) << d.output;
    const std::size_t said = d.output.find("first differed from the recording at frame ");
    ASSERT_NE(said, std::string::npos) << d.output;
    const long frame = std::stol(d.output.substr(said + std::string("first differed from the recording at frame ").size()));
    EXPECT_GE(frame, static_cast<long>(at));
    EXPECT_LE(frame, static_cast<long>(at) + 60) << d.output;
}

// A won battle is in the save from the moment it is won: a game that ends on the VICTORY
// board, before any of its buttons, or is killed the instant the win is saved, keeps the
// battle's coins and counts, and the next start plays on with them.
TEST(ProgramTest, AGameEndedOnTheVictoryBoardKeepsTheBattlesCoins) {
    TempDir dir;
    const std::string battle = "--headless --autoplay --level 4 --ads nofill --prefs ";
    auto save = [&](const std::string& name) { return (dir.path / name).string(); };
    auto openSave = [](const std::string& path) {
        std::string error;
        auto store = hw::SqlitePreferenceStore::Open(path, &error);
        EXPECT_TRUE(store) << error;
        return store;
    };

    // Where the board is: a recording of the same battle shows the autoplay player's press
    // on the board's button; the frames before it end on the board.
    const RunResult won = Humanwall(battle + save("a.sqlite3") + " --battles 1 --record " +
                                    save("won.hwr"));
    ASSERT_EQ(won.status, 0) << won.output;
    ASSERT_NE(won.output.find("battle 1 level 4 victory"), std::string::npos) << won.output;
    std::string error;
    auto replay = game::DecodeReplay(Slurp(dir.path / "won.hwr"), HW_VERSION, error);
    ASSERT_TRUE(replay) << error;
    std::size_t press = 0;
    for (std::size_t i = 0; i < replay->frames.size() && !replay->frames[i].battleEnd; ++i)
        for (const game::ReplayEvent& e : replay->frames[i].events)
            if (e.kind == game::ReplayEvent::Kind::Down) press = i;
    ASSERT_GT(press, 60u);

    const RunResult onBoard = Humanwall(battle + save("b.sqlite3") + " --record " +
                                        save("board.hwr") + " --frames " + std::to_string(press));
    ASSERT_EQ(onBoard.status, 0) << onBoard.output;
    {
        auto store = openSave(save("b.sqlite3"));
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("Level", -1), 5);
        EXPECT_EQ(store->GetInt("GoToShop", -1), -1) << "no button of the board was pressed";
        EXPECT_GT(store->GetFloat("Coin", -1), 0);
        EXPECT_EQ(store->GetFloat("Coin", -1), store->GetFloat("CoinsReached", -2));
        EXPECT_GT(store->GetInt("EnemiesDead", -1), 0);
    }
    // The same coins as the battle that went on to the menu.
    {
        auto left = openSave(save("a.sqlite3")), ended = openSave(save("b.sqlite3"));
        ASSERT_TRUE(left && ended);
        EXPECT_EQ(ended->GetFloat("Coin", -1), left->GetFloat("Coin", -2));
        EXPECT_EQ(ended->GetInt("EnemiesDead", -1), left->GetInt("EnemiesDead", -2));
    }
    const RunResult next = Humanwall("--headless --frames 10 --prefs " + save("b.sqlite3"));
    EXPECT_EQ(next.status, 0) << next.output;

    // Killed with no warning as soon as the win reaches the file.
    const std::string c = save("c.sqlite3");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_RUNTIME_DIR", "/tmp", 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execl(HW_BINARY, HW_BINARY, "--headless", "--autoplay", "--level", "4", "--ads",
              "nofill", "--prefs", c.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    bool wonInFile = false;
    for (int tries = 0; tries < 60000 && !wonInFile; ++tries) {
        if (auto watch = hw::SqlitePreferenceStore::OpenToWatch(c, &error))
            wonInFile = watch->GetInt("Level", -1) == 5;
        if (!wonInFile) usleep(1000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(wonInFile) << "the battle was not won within a minute";
    auto store = openSave(c);
    ASSERT_TRUE(store);
    EXPECT_GT(store->GetFloat("Coin", -1), 0);
    EXPECT_EQ(store->GetFloat("Coin", -1), store->GetFloat("CoinsReached", -2));
    EXPECT_GT(store->GetInt("EnemiesDead", -1), 0);
}

// A save holding values no game can reach is read within the game's ranges: each correction
// is named once on standard error and kept, and the battle shows no negative coins and no
// score that is not a number. A value that is no number makes a damaged save, refused.
TEST(ProgramTest, ASaveOutOfRangeIsReadWithinTheGamesRanges) {
    TempDir dir;
    const std::string save = (dir.path / "p.sqlite3").string();
    auto sql = [&](const std::string& statement) {
        { ASSERT_TRUE(hw::SqlitePreferenceStore::Open(save, nullptr)); }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
        char* why = nullptr;
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &why), SQLITE_OK)
            << (why ? why : "");
        sqlite3_free(why);
        sqlite3_close(db);
    };
    sql("INSERT INTO prefs VALUES ('Coin', 'float', -1000000.0), ('Score', 'float', -9e999), "
        "('Level', 'int', 4611686018427387904), ('EnemiesDead', 'int', -7)");
    const RunResult first = Humanwall("--headless --autoplay --battles 1 --prefs " + save);
    ASSERT_EQ(first.status, 0) << first.output;
    for (const char* said : {"\"Coin\" held -1000000, below 0: it holds 0 now",
                             "\"Score\" held -inf, not a finite number: it holds 0 now",
                             "\"Level\" held 2147483647, beyond the 15 levels",
                             "\"EnemiesDead\" held -7, below 0: it holds 0 now"}) {
        const std::size_t at = first.output.find(said);
        EXPECT_NE(at, std::string::npos) << said << "\n" << first.output;
        EXPECT_EQ(first.output.find(said, at + 1), std::string::npos) << "named twice: " << said;
    }
    const std::string lines = BattleLines(first.output);
    ASSERT_NE(lines.find("battle 1 level 15 "), std::string::npos) << first.output;
    float score = -1, coins = -1;
    ASSERT_EQ(std::sscanf(lines.c_str() + lines.find(" score "), " score %f coins %f", &score,
                          &coins),
              2)
        << lines;
    EXPECT_TRUE(std::isfinite(score) && score >= 0) << lines;
    EXPECT_TRUE(std::isfinite(coins) && coins >= 0) << lines;

    const RunResult again = Humanwall("--headless --frames 3 --prefs " + save);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("the save's"), std::string::npos) << again.output;

    sql("UPDATE prefs SET value = 'fifteen' WHERE key = 'Level'");
    const RunResult text = Humanwall("--headless --frames 3 --prefs " + save);
    EXPECT_EQ(text.status, 2) << text.output;
    EXPECT_NE(text.output.find("is damaged (\"Level\" holds text, not a number)"),
              std::string::npos)
        << text.output;
}

// The ad network's answers reach the autoplay player: named on the line, --ads has it take
// the menu's rewarded video, so a slow network, whose first video comes only after the
// player's wait, plays another run than one that answers at once. Both replay as recorded.
TEST(ProgramTest, TheAdNetworksAnswersShowInTheAutoplayRun) {
    TempDir dir;
    std::string summaries[2];
    int mode = 0;
    for (const char* ads : {"fill", "slow"}) {
        const std::string file = (dir.path / (std::string(ads) + ".hwr")).string();
        const RunResult played =
            Humanwall(std::string("--headless --autoplay --battles 2 --seed 4 --ads ") + ads +
                      " --record " + file);
        ASSERT_EQ(played.status, 0) << played.output;
        const std::size_t video = played.output.find("View reward video finish");
        const std::size_t first = played.output.find("battle 1 ");
        ASSERT_NE(video, std::string::npos) << ads << ": no video was taken\n" << played.output;
        ASSERT_NE(first, std::string::npos) << played.output;
        // At once on a network that answers at once; only after the first battle on a slow one.
        EXPECT_EQ(video < first, mode == 0) << ads << "\n" << played.output;
        summaries[mode++] = played.output.substr(played.output.find("summary "));

        const RunResult again = Humanwall("--headless --replay " + file);
        EXPECT_EQ(again.status, 0) << again.output;
        EXPECT_EQ(BattleLines(again.output), BattleLines(played.output)) << ads;
    }
    EXPECT_NE(summaries[0], summaries[1]);
}

}  // namespace
