// Where analytics, attribution and messaging records go: appended to <data dir>/events.jsonl, one
// JSON object a line, and, when a collector address is set, POSTed to it in batches. Records
// wait for the collector in <data dir>/outbox.sqlite (committed one by one) until it answers 2xx,
// so an outage or a restart loses nothing. Each record carries an id that is never reused, so the
// collector can tell a record sent again (after a crash between its answer and our commit).
#pragma once
#include <cstdint>
#include <deque>
#include <set>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class ServiceScheduler;
class WebClient;

class EventSink {
public:
    // Not retained: both must outlive the sink. `clock` gives the records' game time.
    EventSink(ServiceScheduler& clock, WebClient& web);
    ~EventSink();
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    // Opens events.jsonl (appending) and outbox.sqlite in `dataDir`. A damaged outbox is moved
    // aside as outbox.sqlite.damaged-N (with its -wal) and started afresh, its ids beyond any the
    // old one used. A full or read-only disk is not damage: the file stays, and records wait in
    // memory (see kMaxWaitingInMemory) until the disk takes them.
    bool Open(const std::string& dataDir, std::string* error);
    void Close();

    // Empty: records are written to events.jsonl only.
    void SetCollector(const std::string& url);

    // Any thread; records keep the order of the calls. `params` must be an object.
    // Line: {"t":<game seconds>,"sink":<sink>,"name":<name>,"params":{...}}
    void Record(const std::string& sink, const std::string& name, nlohmann::ordered_json params);

    // Main thread, once per frame: sends the oldest waiting records (one batch in flight at a
    // time). After a failed send it waits, 1 s doubling up to 30 s of game time, before the next.
    void Pump();

    // Records per POST (default 50).
    void SetBatchSize(int records) { batchSize_ = records < 1 ? 1 : records; }

    // Records not yet acknowledged by the collector (in the outbox or waiting in memory for it).
    int64_t Waiting() const;

    // Records held in memory while a disk refuses them, per file; beyond it the oldest go.
    static constexpr std::size_t kMaxWaitingInMemory = 10000;
    // Records acknowledged in this run.
    int64_t Delivered() const;

private:
    // SQLite's code, or 0.
    int OpenOutbox(const std::string& path, std::string* error, int64_t firstId = 0);
    void CloseOutbox();
    void ReopenOutbox();        // after a failed open, once the disk may take it
    void WriteWaitingLines();   // events.jsonl lines that the disk refused
    void WriteWaitingRecords(); // outbox records that the disk refused
    bool InsertRecord(const std::string& line);
    // One line per kind of failure and file, not one per record.
    void LogFailureOnce(const std::string& file, const std::string& kind, const std::string& message);

    ServiceScheduler& clock_;
    WebClient& web_;
    mutable std::mutex mutex_;
    std::string linesPath_, outboxPath_;
    int linesFd_ = -1;
    std::deque<std::string> waitingLines_;
    std::deque<std::string> waitingRecords_;
    std::set<std::string> failuresLogged_;
    int pumpsSinceReopen_ = 0;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::string collector_;
    int batchSize_ = 50;
    bool inFlight_ = false;
    double retryAt_ = 0;
    double retryDelay_ = 0;
    int64_t delivered_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);  // answers arriving after Close are ignored
};

}  // namespace engine
