// The player's saved progress on disk: one small SQLite file in which every write is committed
// and synced before the call returns, so a crash or a kill never loses what was already saved.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/prefs/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hw {

class SqlitePreferenceStore : public PreferenceStore {
  public:
    // Opens (creating when absent, with its parent folders) the store at path. On failure
    // returns nullptr and sets *error to one line naming the path and what is wrong. A file that
    // is there but is not a store of ours is left exactly as it was.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& path,
                                                       std::string* error);

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    void SetFloat(std::string_view key, float value) override;
    void DeleteAll() override;

    const std::filesystem::path& Path() const { return path_; }
    // What went wrong in the most recent Get, Set or DeleteAll; empty when it succeeded. Writes
    // fail quietly (the game keeps running without saving), so a caller that cares asks here.
    const std::string& LastError() const { return lastError_; }

  protected:
    void BeginGroup() override;
    void EndGroup() override;

  private:
    SqlitePreferenceStore(std::filesystem::path path, sqlite3* db);
    // Binds the key and type parameters (?1, ?2) shared by the select and the upsert.
    bool BindKeyAndType(sqlite3_stmt* statement, std::string_view key, const char* type);
    // Looks the key up under its type and hands a found row to onRow before the statement is
    // reset; true when there was one. A failure is remembered and reads as no row.
    bool ReadRow(std::string_view key, const char* type,
                 const std::function<void(sqlite3_stmt*)>& onRow);
    // Steps a bound write to completion and resets it, remembering any failure.
    void RunWrite(sqlite3_stmt* statement);
    void RecordError(const char* during);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::string lastError_;
    int groupDepth_ = 0;
    // False when BEGIN failed: the group's writes then go one by one, as outside a group.
    bool inTransaction_ = false;
};

}  // namespace hw
