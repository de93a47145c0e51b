// What only the file store has to get right: the layout on disk, surviving a kill at any moment,
// and refusing, untouched, any file that is not one of ours.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace hw {
namespace {

using prefs_test::FileNames;
using prefs_test::RawDb;
using prefs_test::ReadBytes;
using prefs_test::TempDir;
using prefs_test::WriteBytes;

std::string IntegrityCheck(const std::filesystem::path& path) {
    RawDb db(path);
    const std::vector<std::string> rows = db.Rows("PRAGMA integrity_check");
    return rows.size() == 1 ? rows[0] : "rows: " + std::to_string(rows.size());
}

class SqliteStore : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.Ok()); }

    std::unique_ptr<SqlitePreferenceStore> Open() {
        std::string error;
        auto store = SqlitePreferenceStore::Open(Path(), &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    std::filesystem::path Path() const { return dir_.Path() / "prefs.sqlite3"; }

    // Runs writes in a child process that dies by SIGKILL the moment they return, without
    // closing the store or leaving any scope it opened.
    void KilledChild(void (*writes)(SqlitePreferenceStore&)) {
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            std::string error;
            auto store = SqlitePreferenceStore::Open(Path(), &error);
            if (!store) {
                _exit(2);
            }
            writes(*store);
            raise(SIGKILL);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
    }

    TempDir dir_;
};

TEST_F(SqliteStore, CreatesMissingParentFolders) {
    const std::filesystem::path deep = dir_.Path() / "a" / "b c" / "d" / "prefs.sqlite3";
    std::string error;
    auto store = SqlitePreferenceStore::Open(deep, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->Path(), deep);
    store->SetInt("Level", 4);
    store.reset();
    EXPECT_TRUE(std::filesystem::is_regular_file(deep));
    auto again = SqlitePreferenceStore::Open(deep, &error);
    ASSERT_NE(again, nullptr) << error;
    EXPECT_EQ(again->GetInt("Level", 0), 4);
}

// Other tools (and later versions of the game) read this table, so its rows are pinned down.
TEST_F(SqliteStore, RowsHoldTheKeyTypeAndValueAsGiven) {
    {
        auto store = Open();
        ASSERT_NE(store, nullptr);
        store->SetInt("First Blood", 1);
        store->SetFloat("Collect 200 coins", 0.75f);
        store->SetInt("Whole", 3);
        store->SetFloat("Whole Float", 3.0f);
    }
    RawDb db(Path());
    ASSERT_TRUE(db.Ok());
    EXPECT_EQ(
        db.Rows("SELECT key, type, typeof(value), value FROM prefs ORDER BY key"),
        (std::vector<std::string>{"Collect 200 coins|float|real|0.75", "First Blood|int|integer|1",
                                  "Whole|int|integer|3", "Whole Float|float|real|3.0"}));
    EXPECT_EQ(db.Rows("SELECT name FROM sqlite_master WHERE type = 'table'"),
              (std::vector<std::string>{"prefs"}));
    EXPECT_EQ(db.Rows("PRAGMA journal_mode"), (std::vector<std::string>{"wal"}));
}

// A NaN is dropped on purpose, which is not a failed save.
TEST_F(SqliteStore, IgnoredNaNIsNotReportedAsAnError) {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    store->SetFloat("Music", 0.5f);
    store->SetFloat("Music", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store->LastError(), "");
    EXPECT_EQ(store->GetFloat("Music", 0.0f), 0.5f);
}

TEST_F(SqliteStore, EmptyFileIsANewStore) {
    ASSERT_TRUE(WriteBytes(Path(), {}));
    {
        auto store = Open();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("Coins", 5), 5);
        store->SetInt("Coins", 40);
    }
    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Coins", 5), 40);
}

// Each write is committed and in the file before the call returns: the child dies the instant
// SetFloat returns, without closing anything, and both values must still be there.
TEST_F(SqliteStore, WriteSurvivesSigkillRightAfterItReturns) {
    KilledChild([](SqlitePreferenceStore& store) {
        store.SetInt("First Blood", 1);
        store.SetFloat("Best Time", 12.75f);
    });
    ASSERT_FALSE(HasFatalFailure());
    // The log was never checkpointed by a clean close, so reopening has to recover from it.
    EXPECT_TRUE(std::filesystem::exists(Path().string() + "-wal"));

    EXPECT_EQ(IntegrityCheck(Path()), "ok");
    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("First Blood", 0), 1);
    EXPECT_EQ(store->GetFloat("Best Time", 0.0f), 12.75f);
}

// A group lands whole or not at all: the child pays for an upgrade inside a group and dies
// before the group ends, so neither the payment nor the purchase may be found afterwards.
TEST_F(SqliteStore, GroupCutShortByAKillLeavesNoneOfItsWrites) {
    {
        auto store = Open();
        ASSERT_NE(store, nullptr);
        store->SetFloat("Coin", 500.0f);
    }
    KilledChild([](SqlitePreferenceStore& store) {
        PreferenceStore::Group together(store);
        store.SetFloat("Coin", 200.0f);
        store.SetInt("GunUpgrade", 1);
        raise(SIGKILL);  // before the group ends
    });
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(IntegrityCheck(Path()), "ok");
    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetFloat("Coin", 0.0f), 500.0f);
    EXPECT_EQ(store->GetInt("GunUpgrade", -1), -1);
}

// Another reader (a second copy of the game, a test watching the file) sees a group's writes
// only once the outermost group has ended, and then sees all of them.
TEST_F(SqliteStore, NestedGroupsLandTogetherWhenTheOutermostEnds) {
    auto store = Open();
    auto reader = Open();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(reader, nullptr);
    {
        PreferenceStore::Group outer(*store);
        store->SetInt("Level", 2);
        {
            PreferenceStore::Group inner(*store);
            store->SetFloat("Score", 80.0f);
        }
        EXPECT_EQ(store->GetInt("Level", 0), 2) << "the writer reads its own group";
        EXPECT_EQ(reader->GetFloat("Score", 0.0f), 0.0f) << "the inner group landed early";
        EXPECT_EQ(reader->GetInt("Level", 0), 0);
    }
    EXPECT_EQ(store->LastError(), "");
    EXPECT_EQ(reader->GetInt("Level", 0), 2);
    EXPECT_EQ(reader->GetFloat("Score", 0.0f), 80.0f);
    // And a write after the group is once more its own transaction.
    store->SetInt("Level", 3);
    EXPECT_EQ(reader->GetInt("Level", 0), 3);
}

// Killed from outside at whatever point it has reached, most likely mid-write: every write the
// child reported as returned is kept, and the file is never left damaged.
TEST_F(SqliteStore, AcknowledgedWritesSurviveAKillAtAnyPoint) {
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(fds[0]);
            std::string error;
            auto store = SqlitePreferenceStore::Open(Path(), &error);
            if (!store) {
                _exit(2);
            }
            for (int i = 0; i < 100000; ++i) {
                const std::string key =
                    "Round " + std::to_string(round) + " wave " + std::to_string(i);
                store->SetInt(key, i);
                store->SetFloat(key + " time", static_cast<float>(i) * 0.5f);
                if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
                    _exit(4);
                }
            }
            pause();
            _exit(3);
        }
        close(fds[1]);
        // Different rounds stop the child at different points in its stream of writes.
        const int waitFor = 5 + round * 7;
        int last = -1;
        int received = 0;
        while (received < waitFor) {
            int value = 0;
            if (read(fds[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
                break;
            }
            last = value;
            ++received;
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        // Acknowledgements already in the pipe were written before the kill landed.
        int value = 0;
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            last = value;
        }
        close(fds[0]);
        ASSERT_GE(last, waitFor - 1) << "round " << round;

        ASSERT_EQ(IntegrityCheck(Path()), "ok") << "round " << round;
        auto store = Open();
        ASSERT_NE(store, nullptr);
        for (int r = 0; r <= round; ++r) {
            for (int i = 0; i <= (r == round ? last : 5 + r * 7 - 1); ++i) {
                const std::string key = "Round " + std::to_string(r) + " wave " + std::to_string(i);
                ASSERT_EQ(store->GetInt(key, -1), i) << key;
                ASSERT_EQ(store->GetFloat(key + " time", -1.0f), static_cast<float>(i) * 0.5f)
                    << key;
            }
        }
        // The write in flight at the kill is either all there or not there at all.
        const std::string next =
            "Round " + std::to_string(round) + " wave " + std::to_string(last + 1);
        const int nextValue = store->GetInt(next, -1);
        EXPECT_TRUE(nextValue == -1 || nextValue == last + 1) << nextValue;
    }
}

// Numbers that another tool could have put in the table read as the nearest value of the
// reader's type: a whole number too big for an int as the int's end, a number beyond a float's
// range as the infinity on its side, a whole number in a float row as that float.
TEST_F(SqliteStore, HandEditedNumbersReadAsTheNearestValueOfTheReadersType) {
    { ASSERT_NE(Open(), nullptr); }
    {
        RawDb db(Path());
        ASSERT_TRUE(db.Ok());
        ASSERT_EQ(db.Exec("INSERT INTO prefs VALUES "
                          "('fits', 'int', 2147483647), ('big', 'int', 2147483648), "
                          "('small', 'int', -2147483649), ('2^62', 'int', 4611686018427387904), "
                          "('huge', 'float', 1e300), ('-huge', 'float', -1e300), "
                          "('whole', 'float', 7), ('fine', 'float', 0.5)"),
                  "");
    }
    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("fits", -1), 2147483647);
    EXPECT_EQ(store->GetInt("big", -1), INT_MAX);
    EXPECT_EQ(store->GetInt("small", -1), INT_MIN);
    EXPECT_EQ(store->GetInt("2^62", -1), INT_MAX);
    EXPECT_EQ(store->GetFloat("huge", -1.0f), INFINITY);
    EXPECT_EQ(store->GetFloat("-huge", -1.0f), -INFINITY);
    EXPECT_EQ(store->GetFloat("whole", -1.0f), 7.0f);
    EXPECT_EQ(store->GetFloat("fine", -1.0f), 0.5f);
    // A row of the other type is still the reader's default.
    EXPECT_EQ(store->GetFloat("fits", -1.0f), -1.0f);
    EXPECT_EQ(store->GetInt("whole", -1), -1);
}

// A value that is not a number of its row's type (text, bytes, a fraction where a whole number
// belongs) makes the file a damaged save: refused with the key named, and left as it was.
TEST_F(SqliteStore, HandEditedValuesThatAreNoNumbersMakeADamagedSave) {
    struct Case {
        const char* name;
        std::string row;
        const char* says;
    };
    const Case cases[] = {
        {"text in an int", "('Level', 'int', '12')", "\"Level\" holds text, not a number"},
        {"a fraction in an int", "('Level', 'int', 3.5)",
         "\"Level\" is 3.5 where a whole number belongs"},
        {"bytes in a float", "('Coin', 'float', x'00')", "\"Coin\" holds bytes, not a number"},
        {"a megabyte of text", "('Level', 'int', printf('%.*c', 1048576, 'x'))", "holds text"},
        {"a key that upsets a terminal", "(char(27) || '[2J' || printf('%.*c', 100, 'k'), 'int', 'x')",
         "\"\\x1b[2Jkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\" holds text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path());
        { ASSERT_NE(Open(), nullptr); }
        {
            RawDb db(Path());
            ASSERT_TRUE(db.Ok());
            ASSERT_EQ(db.Exec("INSERT INTO prefs VALUES ('Sound', 'int', 1), " + c.row), "");
        }
        const std::vector<char> before = ReadBytes(Path());
        std::string error;
        EXPECT_EQ(hw::SqlitePreferenceStore::Open(Path(), &error), nullptr);
        EXPECT_NE(error.find(Path().string() + ": is damaged ("), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_LT(error.size(), 300u);
        EXPECT_EQ(ReadBytes(Path()), before);
    }
}

// A value is read from the file once and then from memory, until the store writes: the game
// reads its unlocks at every press of a button. A change made to the file from outside while
// the game runs is seen after the game's next write, of any key.
TEST_F(SqliteStore, AReadIsKeptUntilTheNextWrite) {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    store->SetInt("Unlock", 1);
    store->SetFloat("Coin", 2.5f);
    EXPECT_EQ(store->GetInt("Unlock", -1), 1);
    EXPECT_EQ(store->GetFloat("Coin", -1.0f), 2.5f);
    EXPECT_EQ(store->GetInt("Missing", -1), -1);
    {
        RawDb other(Path());
        ASSERT_TRUE(other.Ok());
        ASSERT_EQ(other.Exec("UPDATE prefs SET value = 7 WHERE key = 'Unlock'"), "");
        ASSERT_EQ(other.Exec("INSERT INTO prefs VALUES ('Missing', 'int', 4)"), "");
    }
    EXPECT_EQ(store->GetInt("Unlock", -1), 1);
    EXPECT_EQ(store->GetInt("Missing", -1), -1);
    EXPECT_EQ(store->GetInt("Missing", -2), -2) << "a kept absence still gives the caller's default";
    EXPECT_EQ(store->GetFloat("Unlock", -1.0f), -1.0f) << "kept by type";
    store->SetInt("Other", 0);
    EXPECT_EQ(store->GetInt("Unlock", -1), 7);
    EXPECT_EQ(store->GetInt("Missing", -1), 4);
    EXPECT_EQ(store->GetFloat("Coin", -1.0f), 2.5f);
    // A group's own writes are seen inside it, and what it wrote after it.
    {
        PreferenceStore::Group g(*store);
        store->SetInt("Unlock", 8);
        EXPECT_EQ(store->GetInt("Unlock", -1), 8);
    }
    EXPECT_EQ(store->GetInt("Unlock", -1), 8);
    store->DeleteAll();
    EXPECT_EQ(store->GetInt("Unlock", -1), -1);
    EXPECT_EQ(store->GetFloat("Coin", -1.0f), -1.0f);
}

// A second copy of the game holding the write lock makes our write fail: nothing crashes, the
// failure is reported, the old value stays, and writing works again once the lock is gone.
TEST_F(SqliteStore, FailedWriteIsReportedAndHarmless) {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    store->SetInt("Coins", 1);
    ASSERT_EQ(store->LastError(), "");

    RawDb other(Path());
    ASSERT_TRUE(other.Ok());
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
    store->SetInt("Coins", 2);
    EXPECT_NE(store->LastError().find(Path().string()), std::string::npos) << store->LastError();
    EXPECT_EQ(store->GetInt("Coins", -1), 1);
    EXPECT_EQ(store->LastError(), "");
    store->DeleteAll();
    EXPECT_NE(store->LastError(), "");
    EXPECT_EQ(store->GetInt("Coins", -1), 1);
    ASSERT_EQ(other.Exec("ROLLBACK"), "");

    store->SetInt("Coins", 3);
    EXPECT_EQ(store->LastError(), "");
    EXPECT_EQ(store->GetInt("Coins", -1), 3);
}

// A full disk: a write group that cannot be saved is reported as unsaved, naming the file and
// the reason, and is written again, first, with the next group once there is room.
TEST_F(SqliteStore, AGroupThatCannotBeSavedIsReportedAndWrittenWithTheNext) {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    store->SetInt("Level", 3);
    store->LimitPagesForTesting(1);  // no room to grow
    const std::string longKey(400, 'k');
    {
        PreferenceStore::Group together(*store);
        store->SetInt("Level", 4);
        for (int i = 0; i < 200; ++i) store->SetFloat(longKey + std::to_string(i), 1.0f);
    }
    ASSERT_TRUE(store->Unsaved());
    EXPECT_NE(store->UnsavedReason().find(Path().string()), std::string::npos)
        << store->UnsavedReason();
    EXPECT_NE(store->UnsavedReason().find("full"), std::string::npos) << store->UnsavedReason();
    EXPECT_EQ(store->GetInt("Level", 0), 3) << "nothing of the group reached the file";

    // Still full: the next group fails too, and keeps both.
    store->SetInt("Coins", 7);
    EXPECT_TRUE(store->Unsaved());
    EXPECT_FALSE(store->Flush());

    store->LimitPagesForTesting(1 << 20);
    store->SetInt("Medal", 1);
    EXPECT_FALSE(store->Unsaved()) << store->UnsavedReason();
    EXPECT_EQ(store->UnsavedReason(), "");
    store.reset();
    auto reopened = Open();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("Level", 0), 4);
    EXPECT_EQ(reopened->GetInt("Coins", 0), 7);
    EXPECT_EQ(reopened->GetInt("Medal", 0), 1);
    EXPECT_EQ(reopened->GetFloat(longKey + "199", 0.0f), 1.0f);
}

// A single write that fails is retried by Flush as well, and a wipe that failed takes the
// writes before it along.
TEST_F(SqliteStore, FlushWritesWhatFailedOnceThereIsRoom) {
    auto store = Open();
    ASSERT_NE(store, nullptr);
    store->LimitPagesForTesting(1);
    const std::string longKey(3000, 'x');
    store->SetFloat(longKey, 2.0f);
    ASSERT_TRUE(store->Unsaved());
    store->LimitPagesForTesting(1 << 20);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->Unsaved());
    EXPECT_EQ(store->GetFloat(longKey, 0.0f), 2.0f);
}

// One writer per save: while a process has the save open, another is refused with the first
// one's process id, however the first ends; a killed one never blocks the next start.
TEST_F(SqliteStore, ASecondProcessIsRefusedUntilTheFirstEndsEvenByAKill) {
    for (bool kill : {false, true}) {
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            std::string error;
            auto store = SqlitePreferenceStore::Open(Path(), &error);
            const char ok = store ? '1' : '0';
            if (write(ready[1], &ok, 1) != 1) _exit(3);
            char c;
            if (read(go[0], &c, 1) != 1) _exit(4);
            _exit(0);
        }
        char ok = 0;
        ASSERT_EQ(read(ready[0], &ok, 1), 1);
        ASSERT_EQ(ok, '1');
        std::string error;
        EXPECT_EQ(SqlitePreferenceStore::Open(Path(), &error), nullptr);
        EXPECT_NE(error.find(Path().string()), std::string::npos) << error;
        EXPECT_NE(error.find("in use by another copy of the game (process " +
                             std::to_string(child) + ")"),
                  std::string::npos)
            << error;
        if (kill) {
            ::kill(child, SIGKILL);
        } else {
            ASSERT_EQ(write(go[1], "x", 1), 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
        auto store = SqlitePreferenceStore::Open(Path(), &error);
        EXPECT_NE(store, nullptr) << error;
    }
}

// --- Files that are not ours ---------------------------------------------------------------

std::vector<char> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<char> bytes(count);
    for (char& b : bytes) {
        b = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

std::vector<char> SqliteHeaderThenNoise() {
    std::vector<char> bytes = RandomBytes(8192, 7);
    const char magic[] = "SQLite format 3";  // with its terminating zero, 16 bytes
    std::copy(magic, magic + sizeof magic, bytes.begin());
    return bytes;
}

// Builds a file with the given SQL through a plain connection and returns its bytes.
std::vector<char> DatabaseBytes(const std::filesystem::path& scratch, const std::string& sql) {
    std::filesystem::remove(scratch);
    {
        RawDb db(scratch);
        EXPECT_EQ(db.Exec(sql), "");
    }
    return ReadBytes(scratch);
}

struct ForeignFile {
    std::string name;
    // Makes the bytes of the file, given a scratch path it may use.
    std::vector<char> (*make)(const std::filesystem::path& scratch);
    std::string expectedReason;
};

void PrintTo(const ForeignFile& file, std::ostream* out) {
    *out << file.name;
}

std::vector<ForeignFile> ForeignFiles() {
    return {
        {"RandomBytes", [](const std::filesystem::path&) { return RandomBytes(4096, 1); },
         "not a database"},
        {"ShortText",
         [](const std::filesystem::path&) {
             const std::string text = "high score: 12\n";
             return std::vector<char>(text.begin(), text.end());
         },
         "not a database"},
        {"SqliteHeaderThenNoise",
         [](const std::filesystem::path&) { return SqliteHeaderThenNoise(); }, ""},
        {"UnrelatedTable",
         [](const std::filesystem::path& scratch) {
             return DatabaseBytes(scratch,
                                  "CREATE TABLE scores (name TEXT, points INTEGER);"
                                  "INSERT INTO scores VALUES ('ann', 10), ('bo', 20);");
         },
         "table 'scores'"},
        {"PrefsTableOfTheWrongShape",
         [](const std::filesystem::path& scratch) {
             return DatabaseBytes(scratch,
                                  "CREATE TABLE prefs (name TEXT PRIMARY KEY, level INTEGER);"
                                  "INSERT INTO prefs VALUES ('ann', 3);");
         },
         "not shaped like"},
        {"PrefsTableWithAnExtraColumn",
         [](const std::filesystem::path& scratch) {
             return DatabaseBytes(scratch,
                                  "CREATE TABLE prefs (key TEXT PRIMARY KEY, type, value, note);");
         },
         "not shaped like"},
        {"OurTableBesideAnotherOne",
         [](const std::filesystem::path& scratch) {
             return DatabaseBytes(
                 scratch,
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                 "CREATE TABLE inventory (item TEXT);");
         },
         "table 'inventory'"},
        {"OnlyAView",
         [](const std::filesystem::path& scratch) {
             return DatabaseBytes(scratch, "CREATE VIEW answer AS SELECT 42;");
         },
         "view 'answer'"},
        {"AnotherProgramsEmptyDatabase",
         [](const std::filesystem::path& scratch) {
             return DatabaseBytes(scratch,
                                  "PRAGMA application_id = 1234; CREATE TABLE t (x);"
                                  "DROP TABLE t;");
         },
         "application id 1234"},
        {"TruncatedDatabase",
         [](const std::filesystem::path& scratch) {
             std::vector<char> bytes = DatabaseBytes(
                 scratch,
                 "CREATE TABLE scores (name TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                 "INSERT INTO scores SELECT printf('player %d', i) FROM n;");
             bytes.resize(bytes.size() / 2);
             return bytes;
         },
         ""},
    };
}

class ForeignFileIsRefused : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ForeignFileIsRefused, ReportedWithItsPathAndLeftUntouched) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    TempDir scratch;
    ASSERT_TRUE(scratch.Ok());
    const std::vector<char> original = GetParam().make(scratch.Path() / "scratch.db");
    ASSERT_FALSE(original.empty());
    const std::filesystem::path path = dir.Path() / "saved progress.sqlite3";
    ASSERT_TRUE(WriteBytes(path, original));

    std::string error;
    auto store = SqlitePreferenceStore::Open(path, &error);
    EXPECT_EQ(store, nullptr);
    store.reset();
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expectedReason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(ReadBytes(path) == original) << "the file was changed";
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"saved progress.sqlite3"});
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignFileIsRefused, ::testing::ValuesIn(ForeignFiles()),
                         [](const ::testing::TestParamInfo<ForeignFile>& info) {
                             return info.param.name;
                         });

TEST_F(SqliteStore, FolderAtThePathIsReported) {
    std::filesystem::create_directory(Path());
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(Path(), &error), nullptr);
    EXPECT_NE(error.find(Path().string()), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_empty(Path()));
}

TEST_F(SqliteStore, ParentThatIsAFileIsReported) {
    ASSERT_TRUE(WriteBytes(dir_.Path() / "notes", {'h', 'i'}));
    const std::filesystem::path path = dir_.Path() / "notes" / "prefs.sqlite3";
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(path, &error), nullptr);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(dir_.Path() / "notes"), (std::vector<char>{'h', 'i'}));
}

TEST_F(SqliteStore, NullErrorPointerIsAllowed) {
    ASSERT_TRUE(WriteBytes(Path(), RandomBytes(1024, 3)));
    EXPECT_EQ(SqlitePreferenceStore::Open(Path(), nullptr), nullptr);
}

// Permissions are checked as an unprivileged user: root reads anything. The child reports
// whether Open failed and its error text through a pipe.
struct OpenResult {
    bool opened = false;
    std::string error;
    bool ran = false;
};

OpenResult OpenAsUnprivilegedUser(const std::filesystem::path& path) {
    OpenResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid == -1) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(10);
        }
        std::string error;
        auto store = SqlitePreferenceStore::Open(path, &error);
        const bool opened = store != nullptr;
        store.reset();
        const std::string message = (opened ? "1" : "0") + error;
        size_t sent = 0;
        while (sent < message.size()) {
            const ssize_t n = write(fds[1], message.data() + sent, message.size() - sent);
            if (n <= 0) {
                _exit(11);
            }
            sent += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string message;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        message.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        message.empty()) {
        return result;
    }
    result.ran = true;
    result.opened = message[0] == '1';
    result.error = message.substr(1);
    return result;
}

struct PermissionCase {
    std::string name;
    mode_t mode;
    std::string expectedReason;
};

void PrintTo(const PermissionCase& c, std::ostream* out) {
    *out << c.name;
}

// A real save on disk, made by this process, for another user to be refused.
void SaveNineCoins(const std::filesystem::path& path) {
    std::string error;
    auto store = SqlitePreferenceStore::Open(path, &error);
    ASSERT_NE(store, nullptr) << error;
    store->SetInt("Coins", 9);
}

class PermissionIsRefused : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionIsRefused, ReportedWithItsPathAndLeftUntouched) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
    ASSERT_NO_FATAL_FAILURE(SaveNineCoins(path));
    const std::vector<char> original = ReadBytes(path);
    // The folder stays open to everyone so that only the file's own mode is in the way.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(path.c_str(), GetParam().mode), 0);

    const OpenResult result = OpenAsUnprivilegedUser(path);
    ASSERT_TRUE(result.ran);
    EXPECT_FALSE(result.opened);
    EXPECT_NE(result.error.find(path.string()), std::string::npos) << result.error;
    // Where a folder above the temporary one is closed to that user (as in some
    // chroots), the file cannot even be looked at: refused all the same.
    const bool reason = result.error.find(GetParam().expectedReason) != std::string::npos ||
                        result.error.find("cannot be looked at") != std::string::npos;
    EXPECT_TRUE(reason) << result.error;
    EXPECT_TRUE(ReadBytes(path) == original);
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"prefs.sqlite3"});
}

// A save that may be written in a folder that may not: SQLite needs to add its log beside
// the save, and the message says it is the folder.
TEST(PermissionIsRefused, AWritableSaveInAReadOnlyFolderNamesTheFolder) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::filesystem::path path = dir.Path() / "prefs.sqlite3";
    ASSERT_NO_FATAL_FAILURE(SaveNineCoins(path));
    const std::vector<char> original = ReadBytes(path);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    const OpenResult result = OpenAsUnprivilegedUser(path);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    ASSERT_TRUE(result.ran);
    EXPECT_FALSE(result.opened);
    const bool reason = result.error.find("is in a read-only folder") != std::string::npos ||
                        result.error.find("cannot be looked at") != std::string::npos;
    EXPECT_TRUE(reason) << result.error;
    EXPECT_TRUE(ReadBytes(path) == original);
}

INSTANTIATE_TEST_SUITE_P(Modes, PermissionIsRefused,
                         ::testing::Values(PermissionCase{"Unreadable", 0000, "cannot be opened"},
                                           PermissionCase{"ReadOnly", 0444, "read-only"}),
                         [](const ::testing::TestParamInfo<PermissionCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace hw
