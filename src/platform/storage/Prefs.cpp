/*
 * Keeps typed key-value settings in one SQLite table, and in an in-memory copy of it while the
 * file cannot be written. Reads and writes of single keys, batches, deletes and flushes pass
 * through one connection and its prepared statements, under the mutex of the open store. A write
 * the file refuses switches the store to memory and is repeated there; its keys wait until a later
 * attempt puts them into the file in one transaction. Opening sets a damaged file aside and starts
 * a fresh one. The open store is a process-wide object behind a second mutex, taken before the
 * store's own.
 */
#include "platform/storage/Prefs.h"

#include <functional>

#include <climits>
#include <filesystem>
#include <cstdio>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "platform/core/JsonDepth.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/storage/DamagedFiles.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// These names are stored in the kind column and compared on each typed read, so changing one makes
// the rows already saved under it read as absent.
constexpr const char* kInt = "int";
constexpr const char* kString = "string";
constexpr const char* kIntArray = "int_array";
constexpr const char* kStringArray = "string_array";

// Owns one prepared statement. Copying is off because two owners would finalize the same handle; a
// null handle is fine, since finalizing null does nothing.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Resets a cached statement whatever way the caller leaves.
struct Use {
    sqlite3_stmt* stmt;
    explicit Use(sqlite3_stmt* s) : stmt(s) {}
    ~Use() {
        // Resetting alone keeps the bindings. They are cleared too because keys and texts are
        // mostly bound with SQLITE_STATIC, which leaves SQLite holding pointers into strings that
        // die soon after the call.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

bool IsDamage(int code) {
    // Connections here report extended codes, whose low byte is the primary one:
    // SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The file cannot take a write now (full, read-only, gone, failing), though it may later.
bool CannotSave(int code) {
    // Codes outside this list, such as a busy database, do not move the store into memory; the
    // write is then logged as failed. SQLITE_IOERR_WRITE, 778, reduces to 10 and matches
    // SQLITE_IOERR.
    switch (code & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
}

int Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    // SQLite may leave the message null even on failure, so the generic text for the code stands
    // in. On success `error` is left untouched.
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
}

// "file:" address of a path, for URI parameters.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        // In a URI, ? starts the query, # the fragment and % an escape, so a path holding them
        // would name another file. With "mode=ro", /d/a#1 becomes file:/d/a%231?mode=ro. The byte
        // is unsigned so that UTF-8 bytes above 0x7f are not taken for control characters.
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

constexpr int kSaveRetryCalls = 120;  // SaveWaiting calls between attempts: 2 s at 60 frames a second

}  // namespace

struct Prefs::Impl {
    // Held for the whole of each read or write. The connections are opened with
    // SQLITE_OPEN_NOMUTEX, so SQLite does no locking of its own and relies on this to keep two
    // threads off one connection.
    std::mutex mutex;
    std::string path;
    // Where reads and writes go: the file, or while it cannot be written ("unsaved") an in-memory
    // copy of it. The changes made in memory wait in `dirty` until the file takes them.
    sqlite3* db = nullptr;
    bool unsaved = false;
    std::set<std::string> dirty;
    bool dirtyAll = false;  // DeleteAll while unsaved: the file is rewritten whole
    // Counts calls of Prefs::SaveWaiting while unsaved; any attempt to save, also one made by a
    // write, starts it again at 0.
    int callsSinceAttempt = 0;
    Statement select, upsert, remove, removeAll, checkpoint;

    ~Impl() {
        // Statements go before their connection: sqlite3_close_v2 would otherwise keep it alive
        // until the last one is finalized. The handles are set to null, so the member destructors
        // that follow do nothing.
        FinalizeStatements();
        if (db) sqlite3_close_v2(db);
    }

    void FinalizeStatements() {
        for (Statement* s : {&select, &upsert, &remove, &removeAll, &checkpoint}) {
            sqlite3_finalize(s->stmt);
            s->stmt = nullptr;
        }
    }

    // Compiles the cached statements against the current `db`. The prefs table must exist by then,
    // and the old handles must already be finalized, because they are overwritten here.
    int Prepare(std::string& error) {
        auto prepare = [&](Statement& s, const char* sql) {
            int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s.stmt, nullptr);
            if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
            return rc;
        };
        if (int rc = prepare(select, "SELECT kind, value FROM prefs WHERE key = ?1"); rc != SQLITE_OK) return rc;
        if (int rc = prepare(upsert,
                             "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
            rc != SQLITE_OK)
            return rc;
        if (int rc = prepare(remove, "DELETE FROM prefs WHERE key = ?1"); rc != SQLITE_OK) return rc;
        if (int rc = prepare(removeAll, "DELETE FROM prefs"); rc != SQLITE_OK) return rc;
        if (int rc = prepare(checkpoint, "PRAGMA wal_checkpoint(TRUNCATE)"); rc != SQLITE_OK) return rc;
        return SQLITE_OK;
    }

    // Moves reads and writes to an in-memory copy of what `db` holds now (`db` may be none).
    void EnterUnsaved(const std::string& reason) {
        sqlite3* mem = nullptr;
        sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_extended_result_codes(mem, 1);
        if (db) {
            // The copy has to be taken while the old connection is still open. A step of -1 asks
            // for all pages in one go.
            if (sqlite3_backup* copy = sqlite3_backup_init(mem, "main", db, "main")) {
                sqlite3_backup_step(copy, -1);
                sqlite3_backup_finish(copy);
            }
        }
        // Needed when nothing was copied, as when the file is missing or unreadable: the
        // statements below cannot be compiled without the table.
        Exec(mem, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");
        FinalizeStatements();
        if (db) sqlite3_close_v2(db);
        db = mem;
        std::string error;
        if (Prepare(error) != SQLITE_OK) Log::Error("In-memory preference store: {}", error);
        unsaved = true;
        callsSinceAttempt = 0;
        Log::Error("Preference store {} cannot be written ({}): the stored progress is shown; changes cannot "
                   "be saved now and are kept in memory until the disk takes them again",
                   path, reason);
    }

    // While unsaved: writes every waiting change to the file in one transaction and goes back to
    // it. False (and nothing changed) when the file still cannot take them.
    bool SaveWaiting() {
        // The caller holds the mutex. The file is opened on a separate connection, `out`, and `db`
        // stays on the memory copy until the commit succeeds, so a failure at any step leaves the
        // waiting changes as they were.
        if (!unsaved) return true;
        callsSinceAttempt = 0;
        sqlite3* out = nullptr;
        auto fail = [&] {
            if (out) {
                Exec(out, "ROLLBACK");
                // The `put` and `drop` statements may still exist here; sqlite3_close_v2 allows
                // that and frees the connection once they are finalized.
                sqlite3_close_v2(out);
            }
            return false;
        };
        if (sqlite3_open_v2(path.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return fail();
        sqlite3_extended_result_codes(out, 1);
        sqlite3_busy_timeout(out, 2000);
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first changed row, so the
        // rows below are written under a lock already held.
        if (Exec(out, "PRAGMA journal_mode=WAL") != SQLITE_OK || Exec(out, "PRAGMA synchronous=NORMAL") != SQLITE_OK ||
            Exec(out, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)") != SQLITE_OK ||
            Exec(out, "BEGIN IMMEDIATE") != SQLITE_OK)
            return fail();
        if (dirtyAll && Exec(out, "DELETE FROM prefs") != SQLITE_OK) return fail();
        std::vector<std::string> keys(dirty.begin(), dirty.end());
        // After a delete-all the file is emptied and refilled with every key in memory, which
        // makes the list of single keys needless. DeleteAll followed by SetInt("a", 1) leaves just
        // "a" in the file.
        if (dirtyAll) {
            keys.clear();
            Statement all;
            sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &all.stmt, nullptr);
            while (all.stmt && sqlite3_step(all.stmt) == SQLITE_ROW)
                keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all.stmt, 0)),
                                  static_cast<size_t>(sqlite3_column_bytes(all.stmt, 0)));
        }
        Statement put, drop;
        if (sqlite3_prepare_v2(out,
                               "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                               -1, &put.stmt, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(out, "DELETE FROM prefs WHERE key = ?1", -1, &drop.stmt, nullptr) != SQLITE_OK)
            return fail();
        for (const std::string& key : keys) {
            // The memory copy decides what happens to each key: a row found there is upserted into
            // the file, and a missing one means the key was deleted, so it is deleted there too.
            // Only the latest value counts, however often the key changed.
            Use use(select.stmt);
            sqlite3_bind_text(select.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            const bool present = sqlite3_step(select.stmt) == SQLITE_ROW;
            sqlite3_stmt* st = present ? put.stmt : drop.stmt;
            Use bound(st);
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (present) {
                // Copying the SQLite values directly keeps integers as integers and text as text
                // without looking at the kind. They belong to the current row of `select`, which
                // must not be reset before this.
                sqlite3_bind_value(st, 2, sqlite3_column_value(select.stmt, 0));
                sqlite3_bind_value(st, 3, sqlite3_column_value(select.stmt, 1));
            }
            if (sqlite3_step(st) != SQLITE_DONE) return fail();
        }
        if (Exec(out, "COMMIT") != SQLITE_OK) return fail();
        const size_t saved = keys.size();
        // From here the file holds everything, so the store changes over: the statements of the
        // memory copy go first, then its connection, and new ones are compiled against `out`.
        FinalizeStatements();
        sqlite3_close_v2(db);
        db = out;
        std::string error;
        if (Prepare(error) != SQLITE_OK) Log::Error("Preference store {}: {}", path, error);
        unsaved = false;
        dirty.clear();
        dirtyAll = false;
        Log::Info("Preference store {} can be written again: {} waiting changes saved", path, saved);
        Committed();
        return true;
    }

    // After a change went into the store: remembers it while unsaved, else tells the observer.
    void Changed(const std::string* key) {
        if (!unsaved) {
            Committed();
            return;
        }
        // A null key stands for delete-all. Keys recorded earlier may stay in `dirty`, because
        // `dirtyAll` overrides them when saving.
        if (key) dirty.insert(*key);
        else dirtyAll = true;
        // Each change tries the file at once, without waiting for the periodic retry. If another
        // connection holds the lock, this can wait for the 2 s busy timeout.
        SaveWaiting();
    }

    // Returns SQLITE_OK or the first failing code (message in `error`).
    int Setup(std::string& error) {
        auto exec = [&](const char* sql) {
            char* msg = nullptr;
            int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
            if (rc != SQLITE_OK) error = msg ? msg : sqlite3_errstr(rc);
            sqlite3_free(msg);
            return rc;
        };
        // Set first, so that the statements below already wait for a lock held elsewhere instead
        // of failing straight away.
        sqlite3_busy_timeout(db, 2000);
#ifdef __EMSCRIPTEN__
        // The browser's file system has no shared memory for the WAL index: one connection keeps it
        // in its own heap instead.
        if (int rc = exec("PRAGMA locking_mode=EXCLUSIVE"); rc != SQLITE_OK) return rc;
#endif
        if (int rc = exec("PRAGMA journal_mode=WAL"); rc != SQLITE_OK) return rc;
        // In WAL mode this skips the sync at each commit: a power cut may lose the latest commits
        // but does not corrupt the database.
        if (int rc = exec("PRAGMA synchronous=NORMAL"); rc != SQLITE_OK) return rc;
        if (int rc = exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");
            rc != SQLITE_OK)
            return rc;
        // A file whose header survived but whose pages did not still has to count as damaged.
        {
            Statement check;
            int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
            if (rc != SQLITE_OK) {
                error = sqlite3_errmsg(db);
                return rc;
            }
            // A sound database gives the single row "ok"; otherwise the first row describes a
            // problem. Both that and a check without rows are reported as SQLITE_CORRUPT, so that
            // IsDamage recognizes them and the file is moved aside.
            rc = sqlite3_step(check.stmt);
            if (rc != SQLITE_ROW) {
                error = sqlite3_errmsg(db);
                return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
            if (!text || std::string(text) != "ok") {
                error = text ? text : "quick_check failed";
                return SQLITE_CORRUPT;
            }
        }
        return Prepare(error);
    }

    // The stored progress of a file this process cannot write, copied into memory; empty when
    // even reading fails or the file is not there.
    static std::unique_ptr<Impl> OpenUnsaved(const std::string& path, const std::string& reason) {
        auto impl = std::make_unique<Impl>();
        impl->path = path;
        std::error_code ec;
        if (fs::exists(path, ec)) {
            // Read-only first, which also reads a log left by a crash; a full or read-only disk
            // may not let it make the log's index, so then the database file alone, as it is.
            for (const std::string& address : {FileUri(path, "mode=ro"), FileUri(path, "immutable=1")}) {
                sqlite3* ro = nullptr;
                if (sqlite3_open_v2(address.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                    nullptr) == SQLITE_OK &&
                    Exec(ro, "SELECT count(*) FROM prefs") == SQLITE_OK) {
                    impl->db = ro;
                    break;
                }
                sqlite3_close_v2(ro);
            }
            if (!impl->db) Log::Error("Preference store {} cannot be read either; starting on defaults", path);
        }
        // With `db` set, this copies the stored rows and closes the read-only connection; with
        // none, it starts an empty table.
        impl->EnterUnsaved(reason);
        return impl;
    }

    // Returns null only when the connection itself could not be opened. Otherwise the caller must
    // look at `code`, since a store whose setup failed comes back as well and has no usable
    // statements.
    static std::unique_ptr<Impl> Open(const std::string& path, int& code, std::string& error) {
        auto impl = std::make_unique<Impl>();
        impl->path = path;
        code = sqlite3_open_v2(path.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
        if (code != SQLITE_OK) {
            // SQLite usually hands out a connection even when opening fails. The message is read
            // from it before `impl` goes out of scope and closes it.
            error = impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(code);
            return nullptr;
        }
        sqlite3_extended_result_codes(impl->db, 1);
        code = impl->Setup(error);
        return impl;  // also on failure: a damaged file must be moved aside before the connection closes
    }

    // Reads the row of `key` if it has `kind`; calls `read(stmt)` on it. False when absent or other kind.
    template <class F>
    bool Read(const std::string& key, const char* kind, F&& read) {
        // `read` runs under the lock and on a live row. Text pointers it gets from the statement
        // end with the reset, so it must copy what it keeps, and it must not call back into the
        // store.
        std::lock_guard lock(mutex);
        Use use(select.stmt);
        sqlite3_bind_text(select.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(select.stmt);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) {
            Log::Error("Preference read of {} failed: {}", key, sqlite3_errmsg(db));
            return false;
        }
        const auto* storedKind = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        if (!storedKind || std::string_view(storedKind) != kind) return false;
        return read(select.stmt);
    }

    // Looks at the key alone, whatever its kind. A failed read is logged and counts as absent.
    bool Exists(const std::string& key) {
        std::lock_guard lock(mutex);
        Use use(select.stmt);
        sqlite3_bind_text(select.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(select.stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) Log::Error("Preference read of {} failed: {}", key, sqlite3_errmsg(db));
        return rc == SQLITE_ROW;
    }

    // `bind(stmt, 3)` binds the value.
    template <class F>
    void Write(const std::string& key, const char* kind, F&& bind) {
        std::lock_guard lock(mutex);
        // Looks up `upsert.stmt` anew on each call, since EnterUnsaved replaces it between the two
        // tries. The `Use` ends with the lambda, so the old statement is no longer touched once it
        // is finalized. `bind` may therefore run twice and has to give the same value both times.
        auto step = [&](std::string& error) {
            Use use(upsert.stmt);
            sqlite3_bind_text(upsert.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_text(upsert.stmt, 2, kind, -1, SQLITE_STATIC);
            bind(upsert.stmt, 3);
            const int rc = sqlite3_step(upsert.stmt);
            if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
            return rc;
        };
        std::string error;
        int rc = step(error);
        if (rc != SQLITE_DONE && !unsaved && CannotSave(rc)) {
            // The value must not be lost with the disk: the game goes on from memory.
            EnterUnsaved(error);
            rc = step(error);
        }
        if (rc != SQLITE_DONE) {
            Log::Error("Preference write of {} failed: {}", key, error);
            return;
        }
        Changed(&key);
    }

    // The writes of a batch in one transaction; on a disk that cannot take them, in memory
    // together (and to the file together later). False, with nothing stored, when that fails.
    bool CommitBatch(const Batch& batch);

    void Run(Statement& s, const std::string* key, const char* what) {
        std::lock_guard lock(mutex);
        // In memory there is no log to fold in, so a flush becomes an attempt to bring the waiting
        // changes to the file.
        if (&s == &checkpoint && unsaved) {
            SaveWaiting();
            return;
        }
        auto step = [&](std::string& error) {
            Use use(s.stmt);
            if (key) sqlite3_bind_text(s.stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
            int rc;
            while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
            return rc;
        };
        std::string error;
        int rc = step(error);
        // A failed checkpoint puts no new change at risk, so it is only logged and does not move
        // the store into memory.
        if (rc != SQLITE_DONE && !unsaved && CannotSave(rc) && &s != &checkpoint) {
            EnterUnsaved(error);
            rc = step(error);
        }
        if (rc != SQLITE_DONE) {
            Log::Error("Preference {} failed: {}", what, error);
            return;
        }
        // The checkpoint has no key, and Changed would take a null key for a delete-all.
        if (&s == &checkpoint) Committed();
        else Changed(key);
    }

    static void Committed() {
        std::function<void()> observer;
        {
            std::lock_guard lock(ObserverMutex());
            // Copied so that the observer's own lock is free during the call and the observer may
            // replace itself. The store's mutex is still held by the callers, so an observer that
            // reads or writes preferences would deadlock.
            observer = Observer();
        }
        if (observer) observer();
    }
    // Allocated and never freed, like the observer below, so both still work for writes made while
    // static objects are being destroyed.
    static std::mutex& ObserverMutex() {
        static std::mutex* m = new std::mutex();
        return *m;
    }
    static std::function<void()>& Observer() {
        static auto* f = new std::function<void()>();
        return *f;
    }
};

bool Prefs::Impl::CommitBatch(const Batch& batch) {
    std::lock_guard lock(mutex);
    // Runs the whole batch from BEGIN to COMMIT, so it can be repeated on the memory copy. Writes
    // go in the order they were added, so for a repeated key the last one wins.
    auto attempt = [&](std::string& error) {
        if (int rc = Exec(db, "BEGIN IMMEDIATE", &error); rc != SQLITE_OK) return rc;
        for (const Batch::Write& w : batch.writes_) {
            Use use(upsert.stmt);
            sqlite3_bind_text(upsert.stmt, 1, w.key.data(), static_cast<int>(w.key.size()), SQLITE_STATIC);
            sqlite3_bind_text(upsert.stmt, 2, w.kind, -1, SQLITE_STATIC);
            if (const int* v = std::get_if<int>(&w.value)) {
                sqlite3_bind_int64(upsert.stmt, 3, *v);
            } else {
                const std::string& text = std::get<std::string>(w.value);
                sqlite3_bind_text(upsert.stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
            if (const int rc = sqlite3_step(upsert.stmt); rc != SQLITE_DONE) {
                // The message is taken before the rollback, which would replace it. Rolling back
                // also matters for the memory copy: EnterUnsaved then copies the state before the
                // batch, not half of it.
                error = "write of " + w.key + ": " + sqlite3_errmsg(db);
                Exec(db, "ROLLBACK");
                return rc;
            }
        }
        if (int rc = Exec(db, "COMMIT", &error); rc != SQLITE_OK) {
            // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
            // If SQLite has already rolled back by itself, this only returns an error that is
            // ignored.
            Exec(db, "ROLLBACK");
            return rc;
        }
        return SQLITE_OK;
    };
    std::string error;
    int rc = attempt(error);
    if (rc != SQLITE_OK && !unsaved && CannotSave(rc)) {
        EnterUnsaved(error);
        rc = attempt(error);
    }
    if (rc != SQLITE_OK) {
        Log::Error("Preference transaction failed, nothing of it stored: {}", error);
        return false;
    }
    if (!unsaved) {
        Committed();
        return true;
    }
    // Marked only after the batch is committed in memory. The result is true even if the file
    // still refuses the changes; Unsaved tells the two cases apart.
    for (const Batch::Write& w : batch.writes_) dirty.insert(w.key);
    SaveWaiting();
    return true;
}

// The setters of a batch only queue the write; the store is not touched before Commit.
Prefs::Batch& Prefs::Batch::SetInt(const std::string& key, int value) {
    writes_.push_back({key, kInt, value});
    return *this;
}

Prefs::Batch& Prefs::Batch::SetString(const std::string& key, const std::string& value) {
    writes_.push_back({key, kString, value});
    return *this;
}

Prefs::Batch& Prefs::Batch::SetIntArray(const std::string& key, const std::vector<int>& values) {
    writes_.push_back({key, kIntArray, nlohmann::json(values).dump()});
    return *this;
}

Prefs::Batch& Prefs::Batch::SetStringArray(const std::string& key, const std::vector<std::string>& values) {
    // Text that is not valid UTF-8 would make a plain dump throw, so bad bytes become the
    // replacement character. The integer array above cannot meet this.
    writes_.push_back({key, kStringArray,
                       nlohmann::json(values).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
    return *this;
}

bool Prefs::Commit(const Batch& batch) { return impl_->CommitBatch(batch); }

// An empty function turns notifications off. A call already under way on another thread may still
// finish with the previous observer.
void Prefs::SetCommitObserver(std::function<void()> observer) {
    std::lock_guard lock(Impl::ObserverMutex());
    Impl::Observer() = std::move(observer);
}

namespace {

struct Global {
    std::mutex mutex;
    std::unique_ptr<Prefs> store;
};
Global& Store() {
    static Global* global = new Global();  // outlives static destructors that may still write
    return *global;
}

void MoveAside(const std::string& path, const std::string& reason) {
    std::string error;
    const std::string target = MoveAsideDamaged(path, &error);
    if (target.empty())
        Log::Error("Preference store {} is damaged ({}) and could not be moved aside: {}", path, reason, error);
    else
        Log::Error("Preference store {} is damaged ({}); moved it to {} and starting on defaults", path, reason,
                   target);
}

}  // namespace

Prefs::Prefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because the unique_ptr needs the complete Impl to destroy it.
Prefs::~Prefs() = default;

// Leaves a usable store behind in either case: true means it works on the file, false that it
// works in memory.
bool Prefs::Open(const std::string& path) {
    auto& global = Store();
    std::lock_guard lock(global.mutex);
    // The earlier store is closed first, so the same path is never held by two stores during the
    // change.
    global.store.reset();

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // An error is not checked here, since a missing directory shows up as a failure to open the
    // file below.
    if (!parent.empty()) fs::create_directories(parent, ec);

    int code = SQLITE_OK;
    std::string error;
    auto impl = Impl::Open(path, code, error);
    if (impl && IsDamage(code)) {
        // Closing the connection deletes the log file, so move everything while it is still open.
        MoveAside(path, error);
        impl.reset();
        std::error_code ignored;
        // With the log gone, a leftover -shm would be an index of nothing, so it is removed before
        // the new database is made. While a -wal is still there, both stay.
        if (!fs::exists(path + "-wal", ignored)) fs::remove(path + "-shm", ignored);
        impl = Impl::Open(path, code, error);
    }
    // A store that failed in setup is closed before the file is opened again read-only.
    if (code != SQLITE_OK) impl.reset();
    if (impl) {
        global.store.reset(new Prefs(std::move(impl)));
        return true;
    }
    // Full, read-only or otherwise unwritable: show what is stored, keep changes in memory, and
    // save them once the file can take them.
    global.store.reset(new Prefs(Impl::OpenUnsaved(path, error)));
    return false;
}

// Meant to be called regularly, such as once a frame. It takes the global mutex before the store's
// own, and code that needs both must keep this order.
void Prefs::SaveWaiting() {
    auto& global = Store();
    std::lock_guard lock(global.mutex);
    if (!global.store) return;
    Impl& impl = *global.store->impl_;
    std::lock_guard implLock(impl.mutex);
    // The count only moves while unsaved. After an attempt sets it to 0, calls 1 to 119 do nothing
    // and call 120 tries the file again.
    if (impl.unsaved && ++impl.callsSinceAttempt >= kSaveRetryCalls) impl.SaveWaiting();
}

bool Prefs::Unsaved() {
    std::lock_guard lock(impl_->mutex);
    return impl_->unsaved;
}

void Prefs::Close() {
    auto& global = Store();
    std::lock_guard lock(global.mutex);
    global.store.reset();
}

Prefs& Prefs::Get() {
    auto& global = Store();
    {
        // The lock is released before Open, which takes the same non-recursive mutex. The
        // reference returned is good until Close or another Open destroys that store.
        std::lock_guard lock(global.mutex);
        if (global.store) return *global.store;
    }
    Open((fs::path(Device::DataPath()) / "prefs.sqlite").string());
    std::lock_guard lock(global.mutex);
    return *global.store;
}

std::string Prefs::OpenPath() {
    auto& global = Store();
    std::lock_guard lock(global.mutex);
    return global.store ? global.store->impl_->path : std::string();
}

bool Prefs::HasKey(const std::string& key) { return impl_->Exists(key); }

// Deleting a key that is not there also counts as a success and notifies the observer.
void Prefs::DeleteKey(const std::string& key) { impl_->Run(impl_->remove, &key, "delete"); }

void Prefs::DeleteAll() { impl_->Run(impl_->removeAll, nullptr, "delete-all"); }

int Prefs::GetInt(const std::string& key, int def) {
    // Starts as the default and changes only when a fitting row is found, so an absent key,
    // another kind or a value outside the int range all return `def`.
    int result = def;
    impl_->Read(key, kInt, [&](sqlite3_stmt* s) {
        // The value column has no declared type and takes whatever was bound, so the kind alone
        // does not prove that an integer is stored.
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) return false;
        const sqlite3_int64 v = sqlite3_column_int64(s, 1);
        if (v < INT_MIN || v > INT_MAX) return false;
        result = static_cast<int>(v);
        return true;
    });
    return result;
}

void Prefs::SetInt(const std::string& key, int value) {
    impl_->Write(key, kInt, [&](sqlite3_stmt* s, int i) { sqlite3_bind_int64(s, i, value); });
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
    std::string result = def;
    impl_->Read(key, kString, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 1) != SQLITE_TEXT) return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // Takes the length from SQLite instead of stopping at the first zero byte, so text with
        // embedded zeros comes back whole.
        result.assign(text, static_cast<size_t>(sqlite3_column_bytes(s, 1)));
        return true;
    });
    return result;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    impl_->Write(key, kString, [&](sqlite3_stmt* s, int i) {
        sqlite3_bind_text(s, i, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

namespace {

std::optional<nlohmann::json> ReadJsonArray(Prefs::Impl& impl, const std::string& key, const char* kind) {
    std::optional<nlohmann::json> result;
    impl.Read(key, kind, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 1) != SQLITE_TEXT) return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // The nesting is checked before the text reaches the parser. The last argument of parse
        // turns exceptions off, so malformed text yields a discarded value and the key reads as
        // absent.
        if (!JsonDepthWithin({text, static_cast<size_t>(sqlite3_column_bytes(s, 1))})) return false;
        auto json = nlohmann::json::parse(text, text + sqlite3_column_bytes(s, 1), nullptr, false);
        if (json.is_discarded() || !json.is_array()) return false;
        result = std::move(json);
        return true;
    });
    return result;
}

void WriteJson(Prefs::Impl& impl, const std::string& key, const char* kind, const nlohmann::json& json) {
    // Serialized before Write takes the lock, and kept in a local because the binding may run a
    // second time on the memory copy.
    const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    impl.Write(key, kind, [&](sqlite3_stmt* s, int i) {
        sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    });
}

}  // namespace

std::vector<int> Prefs::GetIntArray(const std::string& key) {
    std::vector<int> result;
    auto json = ReadJsonArray(*impl_, key, kIntArray);
    if (!json) return result;
    for (const auto& item : *json) {
        // One unfit item drops the whole list: [1, 2.5] returns an empty vector, not [1]. An
        // absent key returns the same, and HasKey can tell whether a row exists.
        if (!item.is_number_integer() || item.get<int64_t>() < INT_MIN || item.get<int64_t>() > INT_MAX) {
            Log::Warning("Preference {} holds an unreadable int array", key);
            return {};
        }
        result.push_back(static_cast<int>(item.get<int64_t>()));
    }
    return result;
}

void Prefs::SetIntArray(const std::string& key, const std::vector<int>& values) {
    WriteJson(*impl_, key, kIntArray, nlohmann::json(values));
}

std::vector<std::string> Prefs::GetStringArray(const std::string& key) {
    std::vector<std::string> result;
    auto json = ReadJsonArray(*impl_, key, kStringArray);
    if (!json) return result;
    for (const auto& item : *json) {
        if (!item.is_string()) {
            Log::Warning("Preference {} holds an unreadable string array", key);
            return {};
        }
        result.push_back(item.get<std::string>());
    }
    return result;
}

void Prefs::SetStringArray(const std::string& key, const std::vector<std::string>& values) {
    WriteJson(*impl_, key, kStringArray, nlohmann::json(values));
}

// Only a stored 1 is true. A stored 2 gives false even with `def` true, while an absent key turns
// `def` into 1 or 0 and so returns it unchanged.
bool Prefs::GetBool(const std::string& key, bool def) { return GetInt(key, def ? 1 : 0) == 1; }

void Prefs::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

// Moves the write-ahead log into the database file and cuts the log to zero length.
void Prefs::Flush() { impl_->Run(impl_->checkpoint, nullptr, "flush"); }

}  // namespace engine
