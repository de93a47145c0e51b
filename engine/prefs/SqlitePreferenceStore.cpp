#include "engine/prefs/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <mutex>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

namespace hw {

namespace {

// Stamped into the file header so that a SQLite file made by some other program is never
// mistaken for ours, even when it happens to have no tables yet. The bytes spell "HWpf".
constexpr int kApplicationId = 0x48577066;
constexpr const char* kSetApplicationId = "PRAGMA application_id = 1213689958";
static_assert(kApplicationId == 1213689958);

constexpr const char* kTable = "prefs";
// No type on value: without column affinity SQLite keeps an INTEGER an INTEGER and a REAL a
// REAL, so a float written as 3.0 does not come back as the integer 3.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('int', 'float')), "
    "value NOT NULL)";
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1 AND type = ?2";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";

// A second game instance holding the write lock is the only contention we expect; wait a
// moment for it rather than dropping the write at once.
constexpr int kBusyTimeoutMs = 1000;

// Error lines end up in a single log line, so SQLite's text is kept on one line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int bytes = sqlite3_column_bytes(statement, column);
    if (text == nullptr || bytes <= 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Everything Open needs to say "this file is not usable" with the path in front.
class Opener {
  public:
    explicit Opener(const std::filesystem::path& path) : path_(path) {}

    std::nullptr_t Fail(std::string what) {
        error_ = OneLine(path_.string() + ": " + std::move(what));
        return nullptr;
    }
    std::nullptr_t FailSqlite(sqlite3* db, const std::string& what) {
        std::string detail = sqlite3_errmsg(db);
        const int systemError = sqlite3_system_errno(db);
        if (systemError != 0) {
            detail += ": ";
            detail += std::strerror(systemError);
        }
        return Fail(what + " (" + detail + ")");
    }
    const std::string& Error() const { return error_; }

  private:
    const std::filesystem::path& path_;
    std::string error_;
};

Statement Prepare(sqlite3* db, const char* sql, unsigned flags = 0) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, flags, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// Runs a statement that yields one text value (a pragma): its first row, or empty for none.
// False when SQLite could not run it at all.
bool QueryText(sqlite3* db, const char* sql, std::string* out) {
    Statement statement = Prepare(db, sql);
    if (!statement) {
        return false;
    }
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        *out = ColumnText(statement.get(), 0);
        return true;
    }
    if (rc == SQLITE_DONE) {
        out->clear();
        return true;
    }
    return false;
}

bool Execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

enum class Contents { Empty, OurStore, Foreign, Unreadable };

// Decides, by reading only, whether the database is empty, holds our table and nothing else,
// or holds something we must not touch. *why explains a Foreign verdict.
Contents Inspect(sqlite3* db, std::string* why) {
    Statement schema = Prepare(db, "SELECT type, name FROM sqlite_master");
    if (!schema) {
        return Contents::Unreadable;
    }
    bool haveTable = false;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
        const std::string type = ColumnText(schema.get(), 0);
        const std::string name = ColumnText(schema.get(), 1);
        if (type == "table" && name == kTable) {
            haveTable = true;
        } else if (!(type == "index" && name == "sqlite_autoindex_prefs_1")) {
            *why = "holds other data (" + type + " '" + name + "'), not a preferences store";
            return Contents::Foreign;
        }
    }
    if (rc != SQLITE_DONE) {
        return Contents::Unreadable;
    }
    if (!haveTable) {
        return Contents::Empty;
    }

    // The table is ours only if it has exactly our columns, keyed on key.
    Statement columns = Prepare(db, "PRAGMA table_info(prefs)");
    if (!columns) {
        return Contents::Unreadable;
    }
    struct Expected {
        const char* name;
        int primaryKey;
    };
    constexpr Expected kColumns[] = {{"key", 1}, {"type", 0}, {"value", 0}};
    size_t count = 0;
    bool shapeOk = true;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        // table_info rows are (cid, name, type, notnull, dflt_value, pk).
        if (count >= std::size(kColumns)) {
            shapeOk = false;
            break;
        }
        const Expected& expected = kColumns[count];
        const std::string name = ColumnText(columns.get(), 1);
        const std::string declared = ColumnText(columns.get(), 2);
        const int primaryKey = sqlite3_column_int(columns.get(), 5);
        if (name != expected.name || primaryKey != expected.primaryKey ||
            (count == 0 && !EqualsIgnoringCase(declared, "TEXT"))) {
            shapeOk = false;
            break;
        }
        ++count;
    }
    if (shapeOk && rc != SQLITE_DONE) {
        return Contents::Unreadable;
    }
    if (!shapeOk || count != std::size(kColumns)) {
        *why = "has a 'prefs' table that is not shaped like a preferences store";
        return Contents::Foreign;
    }
    return Contents::OurStore;
}

// A key as a message quotes it: short, and with no byte that could upset a terminal.
std::string QuotedKey(const std::string& key) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < key.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (key.size() > kShown) out += "...";
    return out + "\"";
}

// Every value is a number of its row's type: an int row holds a whole number, a float row any
// number. A row that holds text or bytes (a hand edit, another tool) makes the file a damaged
// save, named in *why; empty when every row is fine. False when SQLite could not look.
bool FindNonNumber(sqlite3* db, std::string* why) {
    why->clear();
    Statement rows = Prepare(db,
                             "SELECT key, type, typeof(value), value FROM prefs WHERE NOT ("
                             "(type = 'int' AND typeof(value) = 'integer') OR "
                             "(type = 'float' AND typeof(value) IN ('real', 'integer'))) LIMIT 1");
    if (!rows) {
        return false;
    }
    const int rc = sqlite3_step(rows.get());
    if (rc == SQLITE_DONE) {
        return true;
    }
    if (rc != SQLITE_ROW) {
        return false;
    }
    const std::string key = ColumnText(rows.get(), 0);
    const std::string storage = ColumnText(rows.get(), 2);
    if (storage == "real") {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", sqlite3_column_double(rows.get(), 3));
        *why = QuotedKey(key) + " is " + number + " where a whole number belongs";
    } else {
        *why = QuotedKey(key) + " holds " + (storage == "blob" ? "bytes" : storage) +
               ", not a number";
    }
    return true;
}

// The process holding a whole-file lock on the file open as fd, from the kernel's list of
// locks ("1: FLOCK  ADVISORY  WRITE 4242 08:01:131090 0 EOF"); empty when it cannot tell.
std::string LockHolder(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return {};
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        fields >> number >> kind >> mode >> access >> pid >> where;
        if (kind == "FLOCK" && where == id) return pid;
    }
    return {};
}

// One writer per save: a lock on the save file itself, held while a store of this process
// has it open. The kernel lets it go when the process ends, however it ends. (SQLite's own
// locks are of the other kind, on byte ranges, and never meet this one.) Stores of one
// process share the lock: the one writer is the process.
struct HeldLock {
    int fd;
    int users;
};
std::mutex gLocksMutex;
std::map<std::pair<dev_t, ino_t>, HeldLock> gLocks;

bool TakeLock(const std::filesystem::path& path, Opener& opener, std::pair<dev_t, ino_t>* key) {
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        opener.Fail(std::string("cannot be opened (") + std::strerror(errno) + ")");
        if (fd >= 0) close(fd);
        return false;
    }
    *key = {st.st_dev, st.st_ino};
    std::lock_guard<std::mutex> hold(gLocksMutex);
    if (auto it = gLocks.find(*key); it != gLocks.end()) {
        ++it->second.users;
        close(fd);
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        const std::string holder = LockHolder(fd);
        close(fd);
        if (why == EWOULDBLOCK) {
            opener.Fail("is in use by another copy of the game" +
                        (holder.empty() ? std::string() : " (process " + holder + ")") +
                        "; close that one first, or use --prefs PATH to play with another save");
        } else {
            opener.Fail(std::string("cannot be locked (") + std::strerror(why) + ")");
        }
        return false;
    }
    gLocks[*key] = {fd, 1};
    return true;
}

void ReleaseLock(const std::pair<dev_t, ino_t>& key) {
    std::lock_guard<std::mutex> hold(gLocksMutex);
    auto it = gLocks.find(key);
    if (it != gLocks.end() && --it->second.users == 0) {
        close(it->second.fd);
        gLocks.erase(it);
    }
}

bool FolderIsReadOnly(const std::filesystem::path& path) {
    const std::filesystem::path folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    struct statvfs fs {};
    if (statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) return true;
    return access(folder.c_str(), W_OK) != 0;
}

// A SQLite file starts with these 16 bytes; an empty file is a new store. Anything else
// is not a save (a file some /proc entries report as empty still has bytes to read).
bool LooksLikeASave(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;  // SQLite says why
    char head[16] = {};
    const ssize_t n = read(fd, head, sizeof head);
    close(fd);
    return n == 0 || (n == 16 && std::memcmp(head, "SQLite format 3", 16) == 0);
}

// The open's hold on the save's lock until the store takes it over.
struct LockGuard {
    std::pair<dev_t, ino_t> key{};
    bool held = false;
    ~LockGuard() {
        if (held) ReleaseLock(key);
    }
};

// A save an open makes and then cannot finish (a full disk) is taken away again, with
// SQLite's files beside it, while the lock still keeps any other game away: a new save is
// either whole or not there.
struct MadeFiles {
    std::filesystem::path path;
    bool keep = true;
    ~MadeFiles() {
        if (keep) return;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            unlink((path.string() + suffix).c_str());
    }
};

// Looks at the path before SQLite does: it would happily block on a FIFO or report a
// folder vaguely. Where there is no save yet its folder is made, and *existed says so.
bool LookAtPath(const std::filesystem::path& path, Opener& opener, bool* existed) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    *existed = true;
    if (status.type() == std::filesystem::file_type::not_found) {
        *existed = false;
        const std::filesystem::path parent = path.parent_path();
        if (!parent.empty()) {
            std::error_code dirError;
            std::filesystem::create_directories(parent, dirError);
            if (dirError) {
                opener.Fail("cannot create its folder " + parent.string() + " (" +
                            dirError.message() + ")");
                return false;
            }
        }
    } else if (ec) {
        opener.Fail("cannot be looked at (" + ec.message() + ")");
        return false;
    } else if (status.type() == std::filesystem::file_type::directory) {
        opener.Fail("is a folder, not a preferences file");
        return false;
    } else if (status.type() != std::filesystem::file_type::regular) {
        opener.Fail("is not a regular file");
        return false;
    } else if (!LooksLikeASave(path)) {
        opener.Fail(
            "is not a save file of this game (not a database); give "
            "--prefs a new file or a save the game made");
        return false;
    }
    // SQLite writes its log and index beside the save, so the folder must take new files.
    if (FolderIsReadOnly(path)) {
        opener.Fail(
            "is in a read-only folder, so progress could not be saved; "
            "make the folder writable or use --prefs PATH elsewhere");
        return false;
    }
    return true;
}

// Opens (or reopens) the save with the store's connection settings. In exclusive mode,
// set before the first read, the log's index is kept in memory instead of in a file
// beside the save.
bool OpenDatabase(const std::filesystem::path& absolute, int flags, bool exclusive, Opener& opener,
                  Database* db) {
    db->reset();
    sqlite3* rawDb = nullptr;
    const int openRc = sqlite3_open_v2(absolute.c_str(), &rawDb, flags, nullptr);
    db->reset(rawDb);
    if (openRc != SQLITE_OK || !*db) {
        if (!*db) return opener.Fail("cannot be opened (out of memory)"), false;
        opener.FailSqlite(db->get(), "cannot be opened");
        return false;
    }
    sqlite3_extended_result_codes(db->get(), 1);
    sqlite3_busy_timeout(db->get(), kBusyTimeoutMs);
    return !exclusive || Execute(db->get(), "PRAGMA locking_mode = EXCLUSIVE");
}

// The verdict on a file that reads as a sound database: a store of ours, an empty file
// to make one in, or something else, which is left as it is. Only reads.
bool JudgeContents(sqlite3* db, Opener& opener, Contents* contents) {
    std::string applicationId;
    if (!QueryText(db, "PRAGMA application_id", &applicationId)) {
        opener.FailSqlite(db, "cannot be read as a preferences store");
        return false;
    }
    if (applicationId != "0" && applicationId != std::to_string(kApplicationId)) {
        opener.Fail("belongs to another program (application id " + applicationId +
                    "), not a preferences store");
        return false;
    }
    std::string why;
    *contents = Inspect(db, &why);
    if (*contents == Contents::Unreadable) {
        opener.FailSqlite(db, "cannot be read as a preferences store");
        return false;
    }
    if (*contents == Contents::Foreign) {
        opener.Fail(why);
        return false;
    }
    if (*contents == Contents::OurStore) {
        if (!FindNonNumber(db, &why)) {
            opener.FailSqlite(db, "cannot be read as a preferences store");
            return false;
        }
        if (!why.empty()) {
            opener.Fail("is damaged (" + why + "); it was left as it is");
            return false;
        }
    }
    return true;
}

// Sets up a file judged ours (or empty) for writing: the write-ahead log, synced commits,
// and the table with its stamp in an empty one.
bool MakeWritable(sqlite3* db, Contents contents, Opener& opener) {
    std::string journalMode;
    if (!QueryText(db, "PRAGMA journal_mode = WAL", &journalMode)) {
        opener.FailSqlite(db, "cannot switch to write-ahead logging");
        return false;
    }
    if (!EqualsIgnoringCase(journalMode, "wal")) {
        opener.Fail("cannot switch to write-ahead logging (journal mode stays " + journalMode +
                    ")");
        return false;
    }
    // FULL syncs the log on every commit: a write that returned is on disk, not just in the
    // page cache, which is what keeps progress through a power cut as well as a kill.
    if (!Execute(db, "PRAGMA synchronous = FULL")) {
        opener.FailSqlite(db, "cannot set synchronous writes");
        return false;
    }
    if (contents == Contents::Empty) {
        // Table and stamp land together or not at all.
        const bool created = Execute(db, "BEGIN IMMEDIATE") && Execute(db, kCreateTable) &&
                             Execute(db, kSetApplicationId) && Execute(db, "COMMIT");
        if (!created) {
            opener.FailSqlite(db, "cannot create the store");
            Execute(db, "ROLLBACK");
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(
    const std::filesystem::path& path, std::string* error) {
    return OpenStore(path, error, false);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenToWatch(
    const std::filesystem::path& path, std::string* error) {
    return OpenStore(path, error, true);
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenStore(
    const std::filesystem::path& path, std::string* error, bool watch) {
    Opener opener(path);
    auto fail = [&](std::nullptr_t) -> std::unique_ptr<SqlitePreferenceStore> {
        if (error != nullptr) {
            *error = opener.Error();
        }
        return nullptr;
    };

    if (path.empty()) {
        return fail(opener.Fail("no path given for the preferences store"));
    }
    bool existed = true;
    if (!LookAtPath(path, opener, &existed)) {
        return fail(nullptr);
    }
    LockGuard lock;
    if (!watch) {
        if (!TakeLock(path, opener, &lock.key)) {
            return fail(nullptr);
        }
        lock.held = true;
    }

    // A save this call makes and then cannot finish is taken away again (see MadeFiles).
    MadeFiles made{path, existed || watch};
    // An absolute name keeps a relative path such as "file:x" from being read as a URI.
    std::error_code absError;
    const std::filesystem::path absolute = std::filesystem::absolute(path, absError);
    if (absError) {
        return fail(opener.Fail("cannot be resolved (" + absError.message() + ")"));
    }

    int flags = SQLITE_OPEN_READWRITE;
    if (!existed) {
        flags |= SQLITE_OPEN_CREATE;
    }
    Database db;
    if (!OpenDatabase(absolute, flags, false, opener, &db)) {
        return fail(nullptr);
    }

    // SQLite quietly falls back to read-only when the file is not writable; progress would then
    // be lost without a word, so say so now.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        return fail(opener.Fail("is read-only, so progress could not be saved"));
    }

    // Everything up to the verdict only reads, so a foreign or damaged file stays byte-identical.
    std::string check;
    if (!QueryText(db.get(), "PRAGMA quick_check", &check)) {
        // On a full disk the index SQLite keeps beside a save cannot be made, and the save
        // could not even be read. The game then plays on it, read in memory, saying that
        // progress is not saved and trying again at each save; only this process can have
        // the file open then, which the lock above makes so anyway.
        const bool full = sqlite3_system_errno(db.get()) == ENOSPC ||
                          sqlite3_errcode(db.get()) == SQLITE_FULL;
        if (!full || !existed || watch || !OpenDatabase(absolute, flags, true, opener, &db) ||
            !QueryText(db.get(), "PRAGMA quick_check", &check)) {
            return fail(opener.FailSqlite(db.get(), "cannot be read as a preferences store"));
        }
    }
    if (check != "ok") {
        return fail(opener.Fail("is damaged (" + check + ")"));
    }
    Contents contents = Contents::Empty;
    if (!JudgeContents(db.get(), opener, &contents)) {
        return fail(nullptr);
    }

    // From here on the file is ours (or empty) and may be written.
    if (!MakeWritable(db.get(), contents, opener)) {
        return fail(nullptr);
    }

    std::unique_ptr<SqlitePreferenceStore> store(
        new SqlitePreferenceStore(path, db.release(), lock.key));
    store->watchOnly_ = watch;
    lock.held = false;  // the store lets it go
    // These run on every Get and Set for the life of the game, so they are prepared once.
    store->select_ = Prepare(store->db_, kSelect, SQLITE_PREPARE_PERSISTENT).release();
    store->upsert_ = Prepare(store->db_, kUpsert, SQLITE_PREPARE_PERSISTENT).release();
    store->deleteAll_ = Prepare(store->db_, kDeleteAll, SQLITE_PREPARE_PERSISTENT).release();
    if (store->select_ == nullptr || store->upsert_ == nullptr || store->deleteAll_ == nullptr) {
        opener.FailSqlite(store->db_, "cannot prepare its statements");
        return fail(nullptr);
    }
    made.keep = true;
    return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path path, sqlite3* db,
                                             std::pair<dev_t, ino_t> lock)
    : path_(std::move(path)), db_(db), lock_(lock) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(deleteAll_);
    sqlite3_close_v2(db_);
    // Let go after the database is closed, so that the next writer starts on a closed file.
    if (!watchOnly_) ReleaseLock(lock_);
}

void SqlitePreferenceStore::LimitPagesForTesting(int pages) {
    const std::string sql = "PRAGMA max_page_count = " + std::to_string(pages);
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

void SqlitePreferenceStore::RecordError(const char* during) {
    lastError_ = OneLine(path_.string() + ": " + during + " failed (" + sqlite3_errmsg(db_) + ")");
}

bool SqlitePreferenceStore::BindKeyAndType(sqlite3_stmt* statement, std::string_view key,
                                           const char* type) {
    // An empty string_view may have a null data pointer, which SQLite would bind as NULL.
    const char* text = key.data() != nullptr ? key.data() : "";
    // SQLITE_STATIC is safe: every statement is stepped and reset before the caller's key goes.
    if (sqlite3_bind_text64(statement, 1, text, key.size(), SQLITE_STATIC, SQLITE_UTF8) !=
            SQLITE_OK ||
        sqlite3_bind_text(statement, 2, type, -1, SQLITE_STATIC) != SQLITE_OK) {
        RecordError("binding a key");
        sqlite3_clear_bindings(statement);
        return false;
    }
    return true;
}

void SqlitePreferenceStore::RunWrite(sqlite3_stmt* statement) {
    // A lone statement outside a group is its own transaction: committed and synced on return.
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        lastError_.clear();
    } else {
        RecordError("saving");
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

bool SqlitePreferenceStore::ReadRow(std::string_view key, const char* type,
                                    const std::function<void(sqlite3_stmt*)>& onRow) {
    if (!BindKeyAndType(select_, key, type)) {
        return false;
    }
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        lastError_.clear();
        if (rc == SQLITE_ROW) {
            onRow(select_);
        }
    } else {
        RecordError("reading");
    }
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return rc == SQLITE_ROW;
}

const SqlitePreferenceStore::Kept* SqlitePreferenceStore::FindKept(const KeptValues& kept,
                                                                  std::string_view key) const {
    // A watching store reads what another process keeps writing: nothing is kept.
    if (watchOnly_) {
        return nullptr;
    }
    const auto it = kept.find(key);
    return it != kept.end() && it->second.generation == generation_.load() ? &it->second : nullptr;
}

void SqlitePreferenceStore::Keep(KeptValues& kept, std::string_view key, bool found,
                                 double value) {
    // A read that failed is not kept: the next one asks the file again.
    if (watchOnly_ || !lastError_.empty()) {
        return;
    }
    auto it = kept.find(key);
    if (it == kept.end()) {
        it = kept.emplace(std::string(key), Kept{}).first;
    }
    it->second = {found, value, generation_.load()};
}

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) {
    if (const Kept* k = FindKept(keptInts_, key)) {
        lastError_.clear();
        return k->found ? static_cast<int>(k->value) : defaultValue;
    }
    bool found = false;
    int result = defaultValue;
    ReadRow(key, kInt, [&](sqlite3_stmt* row) {
        // A whole number a hand edit made too big for an int reads as the nearest one; what is
        // not a whole number never gets this far (Open refuses the file).
        if (sqlite3_column_type(row, 0) == SQLITE_INTEGER) {
            const sqlite3_int64 stored = sqlite3_column_int64(row, 0);
            result = static_cast<int>(std::clamp<sqlite3_int64>(stored, INT_MIN, INT_MAX));
            found = true;
        }
    });
    Keep(keptInts_, key, found, result);
    return result;
}

float SqlitePreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    if (const Kept* k = FindKept(keptFloats_, key)) {
        lastError_.clear();
        return k->found ? static_cast<float>(k->value) : defaultValue;
    }
    bool found = false;
    float result = defaultValue;
    ReadRow(key, kFloat, [&](sqlite3_stmt* row) {
        // A hand edit may leave a whole number ("7") or one beyond a float's range.
        const int type = sqlite3_column_type(row, 0);
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
            const double stored = sqlite3_column_double(row, 0);
            // Narrowing a double beyond float range is undefined: it reads as the infinity
            // on its side, as a float computation would end.
            if (!std::isnan(stored)) {
                result = std::fabs(stored) <= FLT_MAX ? static_cast<float>(stored)
                         : stored > 0                 ? HUGE_VALF
                                                      : -HUGE_VALF;
                found = true;
            }
        }
    });
    Keep(keptFloats_, key, found, result);
    return result;
}

void SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    Save({Write::Kind::Int, std::string(key), static_cast<double>(value)});
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        lastError_.clear();
        return;
    }
    // float to double is exact, so reading back and narrowing gives the same bits.
    Save({Write::Kind::Float, std::string(key), static_cast<double>(value)});
}

void SqlitePreferenceStore::DeleteAll() {
    Save({Write::Kind::Wipe, {}, 0});
}

bool SqlitePreferenceStore::Apply(const Write& w) {
    if (w.kind == Write::Kind::Wipe) {
        RunWrite(deleteAll_);
        return lastError_.empty();
    }
    const bool isInt = w.kind == Write::Kind::Int;
    if (!BindKeyAndType(upsert_, w.key, isInt ? kInt : kFloat)) {
        return false;
    }
    const int rc = isInt ? sqlite3_bind_int64(upsert_, 3, static_cast<sqlite3_int64>(w.value))
                         : sqlite3_bind_double(upsert_, 3, w.value);
    if (rc != SQLITE_OK) {
        RecordError("binding a value");
        sqlite3_clear_bindings(upsert_);
        return false;
    }
    RunWrite(upsert_);
    return lastError_.empty();
}

void SqlitePreferenceStore::KeepUnsaved(Write w) {
    if (w.kind == Write::Kind::Wipe) {
        unsaved_.clear();
    } else {
        std::erase_if(unsaved_, [&](const Write& old) {
            return old.kind != Write::Kind::Wipe && old.key == w.key;
        });
    }
    unsaved_.push_back(std::move(w));
    saveError_ = lastError_;
}

void SqlitePreferenceStore::Save(Write w) {
    ++generation_;
    if (watchOnly_) {
        lastError_ = path_.string() + ": opened to watch only, not to write";
        return;
    }
    if (groupDepth_ == 0 && !unsaved_.empty()) {
        // What failed before goes first, in one group with this write.
        Group together(*this);
        Save(std::move(w));
        return;
    }
    if (inTransaction_) {
        // After a failed write the group is lost as a whole (SQLite may already have rolled it
        // back): the rest is not written one by one, but kept with it for the next group.
        if (!groupFailed_ && !Apply(w)) {
            groupFailed_ = true;
            groupError_ = lastError_;
        }
        group_.push_back(std::move(w));
    } else if (!Apply(w)) {
        KeepUnsaved(std::move(w));
    }
}

bool SqlitePreferenceStore::Flush() {
    if (!unsaved_.empty()) {
        Group retry(*this);
    }
    return unsaved_.empty();
}

void SqlitePreferenceStore::BeginGroup() {
    ++generation_;
    if (groupDepth_++ > 0) {
        return;
    }
    // IMMEDIATE takes the write lock now, so the commit cannot then fail for a busy file.
    inTransaction_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!inTransaction_) {
        RecordError("starting a group of writes");
        saveError_ = lastError_;
        return;
    }
    groupFailed_ = false;
    group_.clear();
    std::vector<Write> retry = std::move(unsaved_);
    unsaved_.clear();
    for (Write& w : retry) {
        Save(std::move(w));
    }
}

void SqlitePreferenceStore::EndGroup() {
    // A group that is rolled back takes back what reads inside it saw.
    ++generation_;
    if (groupDepth_ == 0 || --groupDepth_ > 0 || !inTransaction_) {
        return;
    }
    inTransaction_ = false;
    std::string failure = groupFailed_ ? groupError_ : std::string();
    // The group's writes are synced by this commit, as a single write is by its own.
    if (!groupFailed_ && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        RecordError("saving a group of writes");
        failure = lastError_;
    }
    std::vector<Write> written = std::move(group_);
    group_.clear();
    if (failure.empty()) {
        return;
    }
    // A commit that failed leaves the transaction open and the file locked; let it go. All of
    // the group is then written again with the next one.
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    lastError_ = failure;
    for (Write& w : written) {
        KeepUnsaved(std::move(w));
    }
}

}  // namespace hw
