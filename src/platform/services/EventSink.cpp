/*
 * Appends every recorded event to a JSON-lines file and, while a collector URL is set, also queues
 * it in a SQLite outbox. Pump posts the oldest queued rows as one JSON array and deletes them only
 * once the collector answers with a 2xx status, so undelivered events survive a restart. One mutex
 * guards the file, the database handle and the delivery state, because replies come back through a
 * callback. Open must succeed before anything is queued, and Pump has to be called repeatedly for
 * delivery and retries to go on.
 */
#include "platform/services/EventSink.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/net/WebClient.h"
#include "platform/services/ServiceScheduler.h"
#include "platform/services/ServicesLog.h"

namespace engine {

EventSink::EventSink(ServiceScheduler& clock, WebClient& web) : clock_(clock), web_(web) {}

EventSink::~EventSink() { Close(); }

bool EventSink::Open(const std::string& dataDir, std::string* error) {
    namespace fs = std::filesystem;
    // Close takes mutex_ itself, so it has to run before the lock below.
    Close();
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // A failure here is not checked on its own; it shows up as the lines file failing to open.
    fs::create_directories(dataDir, ec);
    const std::string linesPath = (fs::path(dataDir) / "events.jsonl").string();
    lines_.open(linesPath, std::ios::app | std::ios::binary);
    if (!lines_) {
        if (error) *error = linesPath + ": cannot be opened for writing";
        return false;
    }
    const std::string outboxPath = (fs::path(dataDir) / "outbox.sqlite").string();
    std::string why;
    // An outbox that cannot be set up is renamed and a fresh one is tried once. If that fails too,
    // Open returns false but lines_ stays open, so Record still appends to the file.
    if (!OpenOutbox(outboxPath, &why)) {
        svclog::Error("Event outbox " + outboxPath + " is damaged (" + why + "); moved aside, starting empty");
        CloseOutbox();
        fs::rename(outboxPath, outboxPath + ".damaged", ec);
        // The side files belong to the database just moved away; left behind, SQLite could take
        // them for the new one's.
        fs::remove(outboxPath + "-wal", ec);
        fs::remove(outboxPath + "-shm", ec);
        if (!OpenOutbox(outboxPath, &why)) {
            CloseOutbox();
            if (error) *error = outboxPath + ": " + why;
            return false;
        }
    }
    return true;
}

// Expects mutex_ to be held. On failure it may leave db_ open, as sqlite3_open can hand back a
// handle even with an error, so the caller runs CloseOutbox.
bool EventSink::OpenOutbox(const std::string& path, std::string* error) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        *error = db_ ? sqlite3_errmsg(db_) : "cannot open";
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // SQLite opens files lazily; creating the table and counting its rows makes it read the file
    // now, so damage is found here and not at the first insert. AUTOINCREMENT keeps the ids of
    // deleted rows from being used again.
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, record TEXT NOT NULL);"
        "SELECT count(*) FROM outbox;";
    char* message = nullptr;
    if (sqlite3_exec(db_, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = message ? message : "setup failed";
        sqlite3_free(message);
        return false;
    }
    if (sqlite3_prepare_v2(db_, "INSERT INTO outbox(record) VALUES(?)", -1, &insert_, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void EventSink::CloseOutbox() {
    // The statement goes before the connection, since sqlite3_close refuses while one is
    // unfinalized. Both steps accept a half-opened or already closed outbox.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void EventSink::Close() {
    std::lock_guard lock(mutex_);
    // Replacing the token expires the weak copies held by pending requests, so their late replies
    // are ignored; inFlight_ can then be cleared for the next Open.
    life_ = std::make_shared<int>(0);
    inFlight_ = false;
    if (lines_.is_open()) lines_.close();
    CloseOutbox();
}

// An empty URL stops both queueing and sending; rows already queued stay. A request under way
// keeps the URL it was started with.
void EventSink::SetCollector(const std::string& url) {
    std::lock_guard lock(mutex_);
    collector_ = url;
}

void EventSink::Record(const std::string& sink, const std::string& name, nlohmann::ordered_json params) {
    // Anything but an object, null included, is recorded as {}.
    if (!params.is_object()) params = nlohmann::ordered_json::object();
    nlohmann::ordered_json record;
    record["t"] = clock_.Now();
    record["sink"] = sink;
    record["name"] = name;
    record["params"] = std::move(params);
    // Texts are passed through as they come; invalid UTF-8 becomes U+FFFD rather than an exception.
    const std::string line = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    std::lock_guard lock(mutex_);
    if (lines_.is_open()) {
        lines_ << line << '\n';
        // Flushed per event, so a crash of the process does not lose lines still in the stream's
        // buffer.
        lines_.flush();
    }
    // Events recorded while no collector is set go to the file only and are not sent later.
    if (insert_ && !collector_.empty()) {
        sqlite3_bind_text(insert_, 1, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert_) != SQLITE_DONE)
            svclog::Error(std::string("Event outbox write failed: ") + sqlite3_errmsg(db_));
        // Needed after success and failure alike, so that the statement can be bound and run for
        // the next event.
        sqlite3_reset(insert_);
    }
}

// Includes the rows of a batch in flight, as they are deleted only after a good reply.
int64_t EventSink::Waiting() const {
    std::lock_guard lock(mutex_);
    if (!db_) return 0;
    sqlite3_stmt* st = nullptr;
    int64_t n = 0;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM outbox", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

int64_t EventSink::Delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
}

// Sends at most one batch of up to batchSize_ rows, and nothing while another is in flight or the
// retry time has not come. Rows stay in the table while they travel, so a second request would
// carry the same ones. If a reply is lost, the batch goes out again under the same ids.
void EventSink::Pump() {
    std::vector<int64_t> ids;
    std::string body = "[";
    std::string url;
    std::weak_ptr<int> life;
    {
        std::lock_guard lock(mutex_);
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
    // Posted after the lock is released, because the reply handler takes the same mutex.
    web_.Post(url, std::move(body), "application/json",
              [this, ids, life](const WebResult& r) {
                  std::lock_guard lock(mutex_);
                  // A reply from before a Close must not touch the state or rows of an outbox
                  // opened since.
                  if (life.expired() || !db_) return;
                  inFlight_ = false;
                  if (r.kind == WebResultKind::Ok && r.status >= 200 && r.status < 300) {
                      // One transaction for the batch: either every record of it is gone or none is.
                      sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
                      sqlite3_stmt* del = nullptr;
                      sqlite3_prepare_v2(db_, "DELETE FROM outbox WHERE id = ?", -1, &del, nullptr);
                      for (int64_t id : ids) {
                          sqlite3_bind_int64(del, 1, id);
                          sqlite3_step(del);
                          sqlite3_reset(del);
                      }
                      sqlite3_finalize(del);
                      if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                          sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                          svclog::Error(std::string("Event outbox commit failed: ") + sqlite3_errmsg(db_));
                      }
                      delivered_ += static_cast<int64_t>(ids.size());
                      retryDelay_ = 0;
                      retryAt_ = 0;
                  } else {
                      // The delay is zero only before the first failure in a row, so an outage is
                      // logged once and not at each retry.
                      if (retryDelay_ == 0) {
                          // No curl text here: it carries timings, and headless logs must repeat.
                          svclog::Warning(std::string("Event collector did not take the records (") +
                                          ToString(r.kind) + (r.status ? " " + std::to_string(r.status) : "") +
                                          "); they wait in the outbox");
                      }
                      // Waits 1, 2, 4, 8, 16 and then 30 seconds between tries; a 2xx reply sets
                      // the delay back to zero.
                      retryDelay_ = std::min(30.0, retryDelay_ == 0 ? 1.0 : retryDelay_ * 2);
                      retryAt_ = clock_.Now() + retryDelay_;
                  }
              },
              options);
}

}  // namespace engine
