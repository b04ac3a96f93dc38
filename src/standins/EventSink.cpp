#include "standins/EventSink.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/net/WebClient.h"
#include "standins/ServiceScheduler.h"
#include "standins/ServicesLog.h"
#include "platform/storage/DamagedFiles.h"

namespace engine {

namespace {

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The first id a new outbox may hand out after `damaged` went aside: past the last one it used if
// that can still be read, and past the clock in microseconds, which no earlier outbox can have
// reached at one record a microsecond. The real clock: the game's is the same in every headless run.
int64_t FirstIdAfter(const std::string& damaged) {
    int64_t first = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    sqlite3* old = nullptr;
    if (sqlite3_open_v2(damaged.c_str(), &old, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(old, "SELECT seq FROM sqlite_sequence WHERE name = 'outbox'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            first = std::max<int64_t>(first, sqlite3_column_int64(st, 0) + 1);
        sqlite3_finalize(st);
    }
    sqlite3_close(old);
    return first;
}

}  // namespace

EventSink::EventSink(ServiceScheduler& clock, WebClient& web) : clock_(clock), web_(web) {}

EventSink::~EventSink() { Close(); }

bool EventSink::Open(const std::string& dataDir, std::string* error) {
    namespace fs = std::filesystem;
    Close();
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    linesPath_ = (fs::path(dataDir) / "events.jsonl").string();
    outboxPath_ = (fs::path(dataDir) / "outbox.sqlite").string();
    linesFd_ = ::open(linesPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (linesFd_ < 0) {
        if (error) *error = linesPath_ + ": cannot be opened for writing (" + std::strerror(errno) + ")";
        return false;
    }
    std::string why;
    const int code = OpenOutbox(outboxPath_, &why);
    if (code == SQLITE_OK) return true;
    if (!IsDamage(code)) {
        // Full, read-only or failing: the records in it are fine and wait for the disk.
        CloseOutbox();
        LogFailureOnce(outboxPath_, "open", "Event outbox " + outboxPath_ + " cannot be opened (" + why +
                                                "); records for the collector wait in memory");
        return true;
    }
    // Move it while it is open: closing would delete its log, which may hold records not yet sent.
    std::string moveError;
    const std::string aside = MoveAsideDamaged(outboxPath_, &moveError);
    CloseOutbox();
    if (aside.empty()) {
        svclog::Error("Event outbox " + outboxPath_ + " is damaged (" + why + ") and cannot be moved aside (" +
                      moveError + "); records for the collector wait in memory");
        return true;
    }
    svclog::Error("Event outbox " + outboxPath_ + " is damaged (" + why + "); moved to " + aside +
                  ", starting a new one");
    if (OpenOutbox(outboxPath_, &why, FirstIdAfter(aside)) != SQLITE_OK) {
        CloseOutbox();
        if (error) *error = outboxPath_ + ": " + why;
        return false;
    }
    return true;
}

int EventSink::OpenOutbox(const std::string& path, std::string* error, int64_t firstId) {
    int rc = sqlite3_open(path.c_str(), &db_);
    if (rc != SQLITE_OK) {
        *error = db_ ? sqlite3_errmsg(db_) : "cannot open";
        return rc;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, record TEXT NOT NULL);"
        "SELECT count(*) FROM outbox;";
    char* message = nullptr;
    if ((rc = sqlite3_exec(db_, setup, nullptr, nullptr, &message)) != SQLITE_OK) {
        *error = message ? message : "setup failed";
        sqlite3_free(message);
        return rc;
    }
    if (firstId > 1) {
        const std::string seq = "INSERT INTO sqlite_sequence(name, seq) SELECT 'outbox', " + std::to_string(firstId - 1) +
                                " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'outbox')";
        if ((rc = sqlite3_exec(db_, seq.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            *error = sqlite3_errmsg(db_);
            return rc;
        }
    }
    if ((rc = sqlite3_prepare_v2(db_, "INSERT INTO outbox(record) VALUES(?)", -1, &insert_, nullptr)) != SQLITE_OK) {
        *error = sqlite3_errmsg(db_);
        return rc;
    }
    return SQLITE_OK;
}

void EventSink::CloseOutbox() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void EventSink::Close() {
    std::lock_guard lock(mutex_);
    life_ = std::make_shared<int>(0);
    inFlight_ = false;
    if (linesFd_ >= 0) ::close(linesFd_);
    linesFd_ = -1;
    CloseOutbox();
}

void EventSink::SetCollector(const std::string& url) {
    std::lock_guard lock(mutex_);
    collector_ = url;
}

void EventSink::LogFailureOnce(const std::string& file, const std::string& kind, const std::string& message) {
    if (failuresLogged_.insert(file + "|" + kind).second) svclog::Error(message);
}

void EventSink::WriteWaitingLines() {
    while (linesFd_ >= 0 && !waitingLines_.empty()) {
        const std::string& line = waitingLines_.front();
        struct stat before {};
        const off_t size = ::fstat(linesFd_, &before) == 0 ? before.st_size : -1;
        size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(linesFd_, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (done < line.size()) {
            const int err = errno;
            // No half line: a reader takes the file one JSON object a line.
            if (size >= 0 && ::ftruncate(linesFd_, size) != 0) {
            }
            LogFailureOnce(linesPath_, std::to_string(err),
                           "Events cannot be written to " + linesPath_ + " (" + std::strerror(err) +
                               "); they wait in memory until the disk takes them");
            return;
        }
        waitingLines_.pop_front();
    }
}

bool EventSink::InsertRecord(const std::string& line) {
    sqlite3_bind_text(insert_, 1, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc == SQLITE_DONE) return true;
    LogFailureOnce(outboxPath_, std::to_string(rc & 0xff),
                   std::string("Event outbox write failed (") + sqlite3_errmsg(db_) +
                       "); records for the collector wait in memory");
    return false;
}

void EventSink::WriteWaitingRecords() {
    while (insert_ && !waitingRecords_.empty() && InsertRecord(waitingRecords_.front())) waitingRecords_.pop_front();
}

void EventSink::ReopenOutbox() {
    if (db_ || outboxPath_.empty() || ++pumpsSinceReopen_ < 120) return;
    pumpsSinceReopen_ = 0;
    std::string why;
    if (OpenOutbox(outboxPath_, &why) != SQLITE_OK) CloseOutbox();
}

void EventSink::Record(const std::string& sink, const std::string& name, nlohmann::ordered_json params) {
    if (!params.is_object()) params = nlohmann::ordered_json::object();
    nlohmann::ordered_json record;
    record["t"] = clock_.Now();
    record["sink"] = sink;
    record["name"] = name;
    record["params"] = std::move(params);
    // Texts are passed through as they come; invalid UTF-8 becomes U+FFFD rather than an exception.
    const std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    std::lock_guard lock(mutex_);
    if (linesFd_ >= 0) {
        if (waitingLines_.size() == kMaxWaitingInMemory) {
            waitingLines_.pop_front();
            LogFailureOnce(linesPath_, "overflow", "More than " + std::to_string(kMaxWaitingInMemory) + " events wait for " +
                                                       linesPath_ + "; the oldest are dropped");
        }
        waitingLines_.push_back(line + '\n');
        WriteWaitingLines();
    }
    if (!collector_.empty()) {
        if (waitingRecords_.size() == kMaxWaitingInMemory) {
            waitingRecords_.pop_front();
            LogFailureOnce(outboxPath_, "overflow", "More than " + std::to_string(kMaxWaitingInMemory) +
                                                        " records wait for the outbox; the oldest are dropped");
        }
        waitingRecords_.push_back(line);
        WriteWaitingRecords();
    }
}

int64_t EventSink::Waiting() const {
    std::lock_guard lock(mutex_);
    if (!db_) return static_cast<int64_t>(waitingRecords_.size());
    sqlite3_stmt* st = nullptr;
    int64_t n = 0;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM outbox", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n + static_cast<int64_t>(waitingRecords_.size());
}

int64_t EventSink::Delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

void EventSink::Pump() {
    std::vector<int64_t> ids;
    std::string body = "[";
    std::string url;
    std::weak_ptr<int> life;
    {
        std::lock_guard lock(mutex_);
        // What a full or read-only disk refused goes in first, once it takes writes again.
        WriteWaitingLines();
        if (!collector_.empty()) {
            ReopenOutbox();
            WriteWaitingRecords();
        }
        if (!db_ || collector_.empty() || inFlight_ || clock_.Now() < retryAt_) return;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT id, record FROM outbox ORDER BY id LIMIT ?", -1, &st, nullptr) != SQLITE_OK)
            return;
        sqlite3_bind_int(st, 1, batchSize_);
        while (sqlite3_step(st) == SQLITE_ROW) {
            int64_t id = sqlite3_column_int64(st, 0);
            std::string record(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                               static_cast<size_t>(sqlite3_column_bytes(st, 1)));
            if (ids.size()) body += ',';
            // The stored text is a JSON object: put the id in as its first member.
            body += "{\"id\":" + std::to_string(id) + (record.size() > 2 ? "," : "") + record.substr(1);
            ids.push_back(id);
        }
        sqlite3_finalize(st);
        if (ids.empty()) return;
        body += ']';
        inFlight_ = true;
        url = collector_;
        life = life_;
    }
    WebOptions options;
    options.timeoutSeconds = 10;
    options.maxBytes = 64 * 1024;
    web_.Post(url, std::move(body), "application/json",
              [this, ids, life](const WebResult& r) {
                  std::lock_guard lock(mutex_);
                  if (life.expired() || !db_) return;
                  inFlight_ = false;
                  if (r.kind == WebResultKind::Ok && r.status >= 200 && r.status < 300) {
                      // One transaction for the batch: either every record of it is gone or none is.
                      bool removed = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
                      sqlite3_stmt* del = nullptr;
                      removed = removed && sqlite3_prepare_v2(db_, "DELETE FROM outbox WHERE id = ?", -1, &del,
                                                              nullptr) == SQLITE_OK;
                      for (int64_t id : ids) {
                          if (!removed) break;
                          sqlite3_bind_int64(del, 1, id);
                          removed = sqlite3_step(del) == SQLITE_DONE;
                          sqlite3_reset(del);
                      }
                      sqlite3_finalize(del);
                      removed = removed && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
                      if (removed) {
                          delivered_ += static_cast<int64_t>(ids.size());
                          retryDelay_ = 0;
                          retryAt_ = 0;
                      } else {
                          // The collector has them; sent again later, they carry the same ids.
                          LogFailureOnce(outboxPath_, "commit", std::string("Event outbox commit failed (") +
                                                                    sqlite3_errmsg(db_) +
                                                                    "); the records sent are sent again later");
                          if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                          retryDelay_ = std::min(30.0, retryDelay_ == 0 ? 1.0 : retryDelay_ * 2);
                          retryAt_ = clock_.Now() + retryDelay_;
                      }
                  } else {
                      if (retryDelay_ == 0) {
                          // No curl text here: it carries timings, and headless logs must repeat.
                          svclog::Warning(std::string("Event collector did not take the records (") +
                                          ToString(r.kind) + (r.status ? " " + std::to_string(r.status) : "") +
                                          "); they wait in the outbox");
                      }
                      retryDelay_ = std::min(30.0, retryDelay_ == 0 ? 1.0 : retryDelay_ * 2);
                      retryAt_ = clock_.Now() + retryDelay_;
                  }
              },
              options);
}

}  // namespace engine
