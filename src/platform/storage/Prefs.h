// The persistent key-value preference store: one SQLite database, <data dir>/prefs.sqlite.
// Every write is its own committed transaction (WAL, synchronous=NORMAL), so a crash loses nothing
// that was written; Flush() checkpoints the log into the database file. Nothing is cached: every
// get reads the database. A read of a key stored with another kind gives the caller's default.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Prefs {
public:
    /// Opens (creating if need be) the store at `path`, closing the one open before. A damaged file
    /// is moved aside as `path`.damaged-N (with its -wal/-shm) with an error line, and the store
    /// starts empty. A file that cannot be written (full or read-only disk) is read into memory and
    /// the store runs unsaved (see Unsaved); returns false then.
    static bool Open(const std::string& path);
    static void Close();
    /// The one store of the process; opens <data dir>/prefs.sqlite on first use if nobody did.
    static Prefs& Get();
    /// File the open store lives in ("" before Open).
    static std::string OpenPath();

    bool HasKey(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    int GetInt(const std::string& key, int def = 0);
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key, const std::string& def = "");
    void SetString(const std::string& key, const std::string& value);
    /// Stored order; an absent (or unreadable) key reads as an empty list.
    std::vector<int> GetIntArray(const std::string& key);
    void SetIntArray(const std::string& key, const std::vector<int>& values);
    std::vector<std::string> GetStringArray(const std::string& key);
    void SetStringArray(const std::string& key, const std::vector<std::string>& values);
    /// True exactly when the stored int is 1 (or, when absent, `def`).
    bool GetBool(const std::string& key, bool def = false);
    /// Stores 1 or 0 as an int.
    void SetBool(const std::string& key, bool value);

    /// Writes that land together: one transaction, so after a crash or a failed write either all
    /// of them are stored or none is. Later writes of a key replace earlier ones in the same batch.
    class Batch {
    public:
        Batch& SetInt(const std::string& key, int value);
        Batch& SetBool(const std::string& key, bool value) { return SetInt(key, value ? 1 : 0); }
        Batch& SetString(const std::string& key, const std::string& value);
        Batch& SetIntArray(const std::string& key, const std::vector<int>& values);
        Batch& SetStringArray(const std::string& key, const std::vector<std::string>& values);
        bool Empty() const { return writes_.empty(); }

    private:
        friend class Prefs;
        struct Write {
            std::string key;
            const char* kind;
            std::variant<int, std::string> value;  // int entries, or the text of every other kind
        };
        std::vector<Write> writes_;
    };
    /// True when every write of `batch` was stored together (while unsaved: in memory, and they go
    /// to the file together); false (with an error line) when the transaction failed and was rolled
    /// back, so nothing of it was stored.
    bool Commit(const Batch& batch);

    /// Checkpoints the write-ahead log into the database file (while unsaved: tries to save).
    void Flush();

    /// True while the file cannot be written (disk full, read-only, failing): the store then runs on
    /// an in-memory copy of what was stored, and the changes since wait to be saved.
    bool Unsaved();
    /// Once a frame: every 120th call while unsaved, tries to write the waiting changes to the file
    /// (each change also tries at once).
    static void SaveWaiting();

    /// Called after every committed write, on the writing thread (the browser host copies the data
    /// folder to durable storage then). Empty: none.
    static void SetCommitObserver(std::function<void()> observer);

    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    struct Impl;

private:
    explicit Prefs(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
