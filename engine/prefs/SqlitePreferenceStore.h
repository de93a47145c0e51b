// The player's saved progress on disk: one small SQLite file in which every write is committed
// and synced before the call returns, so a crash or a kill never loses what was already saved.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/prefs/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hw {

class SqlitePreferenceStore : public PreferenceStore {
  public:
    // Opens (creating when absent, with its parent folders) the store at path. On failure
    // returns nullptr and sets *error to one line naming the path and what is wrong. A file that
    // is there but is not a store of ours is left exactly as it was.
    //
    // One writer per save: the store holds a lock on the file for its life, and an Open of the
    // same file in another process fails naming the holder's process id
    // while the first is alive. The system lets the lock go when the holder dies, however it
    // dies, so a killed game never blocks the next start.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& path,
                                                       std::string* error);
    // Opens the save of a running game to read it, without the lock: for tests and tools that
    // watch the file. Its writes are refused (LastError says so).
    static std::unique_ptr<SqlitePreferenceStore> OpenToWatch(const std::filesystem::path& path,
                                                              std::string* error);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    void SetFloat(std::string_view key, float value) override;
    void DeleteAll() override;

    bool Unsaved() const override { return !unsaved_.empty(); }
    std::string UnsavedReason() const override { return unsaved_.empty() ? "" : saveError_; }
    bool Flush() override;

    const std::filesystem::path& Path() const { return path_; }
    // Tests: the file may grow to at most this many pages, as on a disk with no room left
    // (SQLite's own "database or disk is full" on every write that needs more).
    void LimitPagesForTesting(int pages);
    // What went wrong in the most recent Get, Set or DeleteAll; empty when it succeeded. Writes
    // fail quietly (the game keeps running without saving), so a caller that cares asks here.
    const std::string& LastError() const { return lastError_; }

  protected:
    void BeginGroup() override;
    void EndGroup() override;

  private:
    struct Write {
        enum class Kind { Int, Float, Wipe } kind;
        std::string key;
        double value = 0;
    };
    static std::unique_ptr<SqlitePreferenceStore> OpenStore(const std::filesystem::path& path,
                                                            std::string* error, bool watch);
    SqlitePreferenceStore(std::filesystem::path path, sqlite3* db, std::pair<dev_t, ino_t> lock);
    // Writes now, into the open group if there is one; a write outside a group that fails, or
    // whose group fails, is kept to be written again.
    void Save(Write w);
    bool Apply(const Write& w);
    void KeepUnsaved(Write w);
    // Binds the key and type parameters (?1, ?2) shared by the select and the upsert.
    bool BindKeyAndType(sqlite3_stmt* statement, std::string_view key, const char* type);
    // Looks the key up under its type and hands a found row to onRow before the statement is
    // reset; true when there was one. A failure is remembered and reads as no row.
    bool ReadRow(std::string_view key, const char* type,
                 const std::function<void(sqlite3_stmt*)>& onRow);
    // Steps a bound write to completion and resets it, remembering any failure.
    void RunWrite(sqlite3_stmt* statement);
    void RecordError(const char* during);
    // A value read from the file, kept while nothing has been written since: the game
    // reads its unlocks at every press of a button, and a query allocates and reads the
    // file each time. Any write, group or wipe makes every kept value stale, so a read
    // after it goes to the file again (which also gives a failed write's old value).
    struct Kept {
        bool found = false;  // a row of that type whose value fits
        double value = 0;
        uint64_t generation = 0;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using KeptValues = std::unordered_map<std::string, Kept, KeyHash, std::equal_to<>>;
    const Kept* FindKept(const KeptValues& kept, std::string_view key) const;
    void Keep(KeptValues& kept, std::string_view key, bool found, double value);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::string lastError_;
    KeptValues keptInts_, keptFloats_;
    // Counts writes by every store of the process: two stores may be open on one file
    // (tests do), and either's write makes what the other kept stale.
    static inline std::atomic<uint64_t> generation_{1};
    std::pair<dev_t, ino_t> lock_;
    bool watchOnly_ = false;
    // Writes that failed, oldest first, and those of the open group (kept until it commits).
    std::vector<Write> unsaved_, group_;
    std::string saveError_;
    bool groupFailed_ = false;
    std::string groupError_;
    int groupDepth_ = 0;
    // False when BEGIN failed: the group's writes then go one by one, as outside a group.
    bool inTransaction_ = false;
};

}  // namespace hw
