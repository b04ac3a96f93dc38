#include "platform/storage/Prefs.h"

#include <functional>

#include <climits>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kInt = "int";
constexpr const char* kString = "string";
constexpr const char* kIntArray = "int_array";
constexpr const char* kStringArray = "string_array";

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
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

struct Prefs::Impl {
    std::mutex mutex;
    std::string path;
    sqlite3* db = nullptr;
    Statement select, upsert, remove, removeAll, checkpoint;

    ~Impl() {
        for (Statement* s : {&select, &upsert, &remove, &removeAll, &checkpoint}) {
            sqlite3_finalize(s->stmt);
            s->stmt = nullptr;
        }
        if (db) sqlite3_close_v2(db);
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
        sqlite3_busy_timeout(db, 2000);
#ifdef __EMSCRIPTEN__
        // The browser's file system has no shared memory for the WAL index: one connection keeps it
        // in its own heap instead.
        if (int rc = exec("PRAGMA locking_mode=EXCLUSIVE"); rc != SQLITE_OK) return rc;
#endif
        if (int rc = exec("PRAGMA journal_mode=WAL"); rc != SQLITE_OK) return rc;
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

    static std::unique_ptr<Impl> Open(const std::string& path, int& code, std::string& error) {
        auto impl = std::make_unique<Impl>();
        impl->path = path;
        code = sqlite3_open_v2(path.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
        if (code != SQLITE_OK) {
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
        Use use(upsert.stmt);
        sqlite3_bind_text(upsert.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert.stmt, 2, kind, -1, SQLITE_STATIC);
        bind(upsert.stmt, 3);
        if (sqlite3_step(upsert.stmt) != SQLITE_DONE)
            Log::Error("Preference write of {} failed: {}", key, sqlite3_errmsg(db));
        else
            Committed();
    }

    void Run(Statement& s, const std::string* key, const char* what) {
        std::lock_guard lock(mutex);
        Use use(s.stmt);
        if (key) sqlite3_bind_text(s.stmt, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) Log::Error("Preference {} failed: {}", what, sqlite3_errmsg(db));
        else Committed();
    }

    static void Committed() {
        std::function<void()> observer;
        {
            std::lock_guard lock(ObserverMutex());
            observer = Observer();
        }
        if (observer) observer();
    }
    static std::mutex& ObserverMutex() {
        static std::mutex* m = new std::mutex();
        return *m;
    }
    static std::function<void()>& Observer() {
        static auto* f = new std::function<void()>();
        return *f;
    }
};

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

std::string FreeDamagedName(const std::string& path) {
    for (int n = 1;; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

// Moves the database and its log files aside so the player's data can still be looked at later.
void MoveAside(const std::string& path, const std::string& reason) {
    const std::string target = FreeDamagedName(path);
    std::error_code ec;
    fs::rename(path, target, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, target + suffix, ignored);
    }
    if (ec)
        Log::Error("Preference store {} is damaged ({}) and could not be moved aside: {}", path, reason, ec.message());
    else
        Log::Error("Preference store {} is damaged ({}); moved it to {} and starting on defaults", path, reason,
                   target);
}

}  // namespace

Prefs::Prefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prefs::~Prefs() = default;

bool Prefs::Open(const std::string& path) {
    auto& global = Store();
    std::lock_guard lock(global.mutex);
    global.store.reset();

    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    int code = SQLITE_OK;
    std::string error;
    auto impl = Impl::Open(path, code, error);
    if (impl && IsDamage(code)) {
        // Closing the connection deletes the log file, so move everything while it is still open.
        MoveAside(path, error);
        impl.reset();
        std::error_code ignored;
        if (!fs::exists(path + "-wal", ignored)) fs::remove(path + "-shm", ignored);
        impl = Impl::Open(path, code, error);
    }
    if (code != SQLITE_OK) impl.reset();
    if (impl) {
        global.store.reset(new Prefs(std::move(impl)));
        return true;
    }
    Log::Error("Cannot open preference store {}: {}; keeping preferences in memory for this run", path, error);
    impl = Impl::Open(":memory:", code, error);
    if (code != SQLITE_OK) {
        Log::Error("Cannot open an in-memory preference store: {}", error);
        return false;
    }
    global.store.reset(new Prefs(std::move(impl)));
    return false;
}

void Prefs::Close() {
    auto& global = Store();
    std::lock_guard lock(global.mutex);
    global.store.reset();
}

Prefs& Prefs::Get() {
    auto& global = Store();
    {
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

void Prefs::DeleteKey(const std::string& key) { impl_->Run(impl_->remove, &key, "delete"); }

void Prefs::DeleteAll() { impl_->Run(impl_->removeAll, nullptr, "delete-all"); }

int Prefs::GetInt(const std::string& key, int def) {
    int result = def;
    impl_->Read(key, kInt, [&](sqlite3_stmt* s) {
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
        auto json = nlohmann::json::parse(text, text + sqlite3_column_bytes(s, 1), nullptr, false);
        if (json.is_discarded() || !json.is_array()) return false;
        result = std::move(json);
        return true;
    });
    return result;
}

void WriteJson(Prefs::Impl& impl, const std::string& key, const char* kind, const nlohmann::json& json) {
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

bool Prefs::GetBool(const std::string& key, bool def) { return GetInt(key, def ? 1 : 0) == 1; }

void Prefs::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

void Prefs::Flush() { impl_->Run(impl_->checkpoint, nullptr, "flush"); }

}  // namespace engine
