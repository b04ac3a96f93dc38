// The preference store: kinds, arrays, durability across a crash, and recovery from a damaged file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"
#include "../support/SmallDisk.h"

namespace fs = std::filesystem;
using engine::Files;
using engine::Log;
using engine::Prefs;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Gives each test its own folder and an open store in it. The store is reached through the static
// `Prefs` functions, so one is open at a time and a test that opens another path closes this one
// first.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(LOOPROOM_TEST_TMP) / "platform_storage" / (std::string(info->test_suite_name()) + "." + info->name());
        // Leftovers of an earlier run must go: an old `.damaged-1` copy, for instance, would shift
        // the numbers the recovery test expects.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.sqlite").string();
        ASSERT_TRUE(Prefs::Open(path_));
    }
    void TearDown() override { Prefs::Close(); }

    // Closes and opens the same file, so that what is read afterwards comes from disk and not from
    // the running session.
    void Reopen() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(path_));
    }

    fs::path dir_;
    std::string path_;
};

// Collects log lines while alive.
struct LogCapture {
    std::vector<std::pair<Log::Level, std::string>> lines;
    int id;
    LogCapture() {
        id = Log::AddSink([this](Log::Level level, std::string_view message) { lines.emplace_back(level, message); });
    }
    ~LogCapture() { Log::RemoveSink(id); }
    // True if a line of exactly this level contains `part`; a matching text at another level does
    // not count.
    bool Has(Log::Level level, const std::string& part) const {
        for (const auto& [l, text] : lines)
            if (l == level && text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(PrefsTest, EveryKindSurvivesReopening) {
    auto& p = Prefs::Get();
    p.SetInt("zero", 0);
    p.SetInt("min", INT_MIN);
    p.SetInt("max", INT_MAX);
    // An empty string is a stored value and must come back as such, not as the caller's default.
    p.SetString("empty", "");
    // Quotes and SQL inside a value must be kept as plain text.
    p.SetString("text", "Grüße \"quoted\" 'it''s' ; DROP TABLE prefs; --");
    p.SetIntArray("ints", {3, -1, 3, 0});
    // An empty array still creates its key, which is what `HasKey` checks after the reopening.
    p.SetIntArray("noInts", {});
    // Elements with commas, brackets and quotes would break a store that merely joined them with a
    // separator.
    p.SetStringArray("strings", {"Vehicle2", "", "a,b", "[\"x\"]"});
    p.SetBool("yes", true);
    p.SetBool("no", false);
    Reopen();
    auto& q = Prefs::Get();
    // The default 7 differs from each stored number, so a lost key cannot pass for a stored one.
    EXPECT_EQ(q.GetInt("zero", 7), 0);
    EXPECT_EQ(q.GetInt("min", 7), INT_MIN);
    EXPECT_EQ(q.GetInt("max", 7), INT_MAX);
    EXPECT_EQ(q.GetString("empty", "def"), "");
    EXPECT_EQ(q.GetString("text"), "Grüße \"quoted\" 'it''s' ; DROP TABLE prefs; --");
    EXPECT_THAT(q.GetIntArray("ints"), ElementsAre(3, -1, 3, 0));
    EXPECT_TRUE(q.HasKey("noInts"));
    EXPECT_THAT(q.GetIntArray("noInts"), IsEmpty());
    EXPECT_THAT(q.GetStringArray("strings"), ElementsAre("Vehicle2", "", "a,b", "[\"x\"]"));
    EXPECT_TRUE(q.GetBool("yes", false));
    EXPECT_FALSE(q.GetBool("no", true));
}

TEST_F(PrefsTest, AbsentKeysGiveDefaults) {
    auto& p = Prefs::Get();
    EXPECT_FALSE(p.HasKey("missing"));
    EXPECT_EQ(p.GetInt("missing", 42), 42);
    EXPECT_EQ(p.GetString("missing", "def"), "def");
    EXPECT_THAT(p.GetIntArray("missing"), IsEmpty());
    EXPECT_THAT(p.GetStringArray("missing"), IsEmpty());
    EXPECT_TRUE(p.GetBool("missing", true));
    EXPECT_FALSE(p.GetBool("missing", false));
    EXPECT_FALSE(p.HasKey("missing")) << "reads must not create keys";
}

// The kind stored with an entry decides, not its content: the text "5" is not parsed as a number,
// and an array of strings does not pass for one of ints.
TEST_F(PrefsTest, ReadingAnotherKindGivesTheDefault) {
    auto& p = Prefs::Get();
    p.SetString("s", "5");
    p.SetInt("i", 1);
    p.SetIntArray("ia", {1, 2});
    p.SetStringArray("sa", {"1"});
    EXPECT_EQ(p.GetInt("s", -1), -1);
    EXPECT_FALSE(p.GetBool("s", false));
    EXPECT_EQ(p.GetString("i", "def"), "def");
    EXPECT_THAT(p.GetStringArray("ia"), IsEmpty());
    EXPECT_THAT(p.GetIntArray("sa"), IsEmpty());
    EXPECT_EQ(p.GetString("ia", "def"), "def");

    // A write of another kind replaces the entry.
    p.SetString("i", "now text");
    // The old integer must be gone, not kept beside the text under the same key.
    EXPECT_EQ(p.GetInt("i", -1), -1);
    EXPECT_EQ(p.GetString("i"), "now text");
}

TEST_F(PrefsTest, BoolIsTrueOnlyForOne) {
    auto& p = Prefs::Get();
    p.SetBool("b", true);
    EXPECT_EQ(p.GetInt("b", -1), 1);
    p.SetBool("b", false);
    EXPECT_EQ(p.GetInt("b", -1), 0);
    // The default passed below is true, so false can come only from the stored number and not from
    // a fallback.
    for (int stored : {0, 2, 5, -1}) {
        p.SetInt("b", stored);
        EXPECT_FALSE(p.GetBool("b", true)) << stored;
    }
    p.SetInt("b", 1);
    EXPECT_TRUE(p.GetBool("b", false));
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    auto& p = Prefs::Get();
    p.SetInt("a", 1);
    p.SetString("b", "x");
    p.DeleteKey("a");
    // Deleting a key that does not exist is allowed and changes nothing.
    p.DeleteKey("never there");
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_TRUE(p.HasKey("b"));
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("b"));
    // Shows that the deletion reached the file and was not just hidden in the session.
    Reopen();
    EXPECT_FALSE(Prefs::Get().HasKey("b"));
}

// End-to-end tests read prefs.sqlite directly, so its layout is part of the contract.
TEST_F(PrefsTest, FileLayoutIsOneRowPerKeyWithKind) {
    auto& p = Prefs::Get();
    p.SetInt("i", 7);
    p.SetString("s", "x");
    p.SetIntArray("ia", {1, 2});
    p.SetStringArray("sa", {"a"});
    // The next lines read through a second connection, which sees only what has been committed to
    // the database.
    p.Flush();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // `typeof` reports how SQLite stores the value, so an int saved as text would show up although
    // it prints the same.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key", -1, &stmt, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        // Joins the four columns with bars, giving for instance `i|int|integer|7`.
        for (int c = 0; c < 4; ++c) {
            row += reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            row += c < 3 ? "|" : "";
        }
        rows.push_back(row);
    }
    // A statement left open would make `sqlite3_close` refuse with a busy error and keep the
    // connection.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_THAT(rows, ElementsAre("i|int|integer|7", "ia|int_array|text|[1,2]", "s|string|text|x",
                                  "sa|string_array|text|[\"a\"]"));
}

// Nothing is saved at exit, so a write must be on disk the moment it returns.
TEST_F(PrefsTest, WriteSurvivesSigkillOfTheWriter) {
    Prefs::Close();  // no open connection may cross the fork
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs::Open(path_);
        Prefs::Get().SetInt("LastLevelKey", 3);
        Prefs::Get().SetStringArray("ListVehicleActivesKey", {"Normal", "Vehicle1"});
        // SIGKILL cannot be caught, so no destructor, exit handler or `Close` gets to save
        // anything in the child.
        kill(getpid(), SIGKILL);
        // Reached only if the kill failed; the parent then sees a normal exit and the signal check
        // below fails.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // A clean close of the last connection would have folded the log into the database and removed
    // it, so its presence shows that the recovery path is what gets tested.
    EXPECT_TRUE(Files::Exists(path_ + "-wal")) << "the killed writer should leave its log un-checkpointed";

    ASSERT_TRUE(Prefs::Open(path_));
    EXPECT_EQ(Prefs::Get().GetInt("LastLevelKey", 1), 3);
    EXPECT_THAT(Prefs::Get().GetStringArray("ListVehicleActivesKey"), ElementsAre("Normal", "Vehicle1"));
}

// A batch lands whole: every kind, read back as if written one by one, and the last write of a key wins.
TEST_F(PrefsTest, BatchCommitsEveryKindTogether) {
    auto& p = Prefs::Get();
    p.SetInt("CoinKey", 500);
    Prefs::Batch batch;
    // `CoinKey` is set here to 380 and again to 300 on the next line, so the store must end at 300
    // and never at the sum or the first value.
    batch.SetInt("CoinKey", 380).SetIntArray("ListRoomUnlockKey", {1, 15}).SetStringArray("names", {"Normal", "Car"});
    batch.SetString("s", "x").SetBool("b", true).SetInt("CoinKey", 300);
    ASSERT_TRUE(p.Commit(batch));
    Reopen();
    EXPECT_EQ(Prefs::Get().GetInt("CoinKey", -1), 300);
    EXPECT_THAT(Prefs::Get().GetIntArray("ListRoomUnlockKey"), ElementsAre(1, 15));
    EXPECT_THAT(Prefs::Get().GetStringArray("names"), ElementsAre("Normal", "Car"));
    EXPECT_EQ(Prefs::Get().GetString("s"), "x");
    EXPECT_TRUE(Prefs::Get().GetBool("b"));
    // An empty batch counts as success.
    EXPECT_TRUE(Prefs::Get().Commit(Prefs::Batch()));
}

// A write that fails inside a batch takes the batch's earlier writes with it: the balance is not
// lowered when the item cannot be stored. A trigger stands in for a full disk.
TEST_F(PrefsTest, AFailingWriteRollsTheWholeBatchBack) {
    auto& p = Prefs::Get();
    p.SetInt("CoinKey", 500);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        // The trigger is stored in the database file, so it fires for the store's own connection
        // too. `RAISE(ABORT)` undoes only the failing statement and keeps the earlier ones of the
        // transaction, so the coins return to 500 only if the store itself rolls back.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'ListRoomUnlockKey' "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    LogCapture log;
    Prefs::Batch batch;
    // The price comes first and the item second, so the write that must be undone precedes the one
    // that fails.
    batch.SetInt("CoinKey", 380).SetIntArray("ListRoomUnlockKey", {15});
    EXPECT_FALSE(p.Commit(batch));
    // The log has to name the key that could not be written.
    EXPECT_TRUE(log.Has(Log::Level::Error, "ListRoomUnlockKey"));
    EXPECT_EQ(p.GetInt("CoinKey", -1), 500);
    EXPECT_FALSE(p.HasKey("ListRoomUnlockKey"));
    p.SetInt("after", 1);  // the store is usable again
    EXPECT_EQ(p.GetInt("after", 0), 1);
}

// A writer killed at any moment of its batches leaves each batch either wholly stored or not at all.
TEST_F(PrefsTest, BatchesSurviveSigkillWhole) {
    Prefs::Close();
    // Each round goes on from the file the last killed writer left, so a batch torn in one round
    // would also disturb the next.
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs::Open(path_);
            // Has no exit of its own; the parent's SIGKILL ends the child.
            for (int i = 0;; ++i) {
                Prefs::Batch b;
                const int paid = Prefs::Get().GetInt("paid", 0) + 1;
                // Ties three keys to one number so that a torn batch shows: `paid` = 53 must go
                // with 99947 coins and 53 % 50 = 3 items.
                b.SetInt("paid", paid).SetInt("coins", 100000 - paid).SetIntArray("items", std::vector<int>(paid % 50, paid));
                Prefs::Get().Commit(b);
            }
        }
        // Waits from 20 ms in the first round to 69 ms in the last, so that the kill lands at
        // different points of the writer's work.
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(Prefs::Open(path_));
        const int paid = Prefs::Get().GetInt("paid", 0);
        // The default makes a store without any batch consistent as well: 0 paid, 100000 coins and
        // no items.
        EXPECT_EQ(Prefs::Get().GetInt("coins", 100000), 100000 - paid) << "round " << round;
        EXPECT_EQ(Prefs::Get().GetIntArray("items").size(), static_cast<size_t>(paid % 50)) << "round " << round;
        // The next round forks again, and no open connection may be carried into the child.
        Prefs::Close();
    }
}

// The same seed gives the same bytes on each run, so a failure can be repeated and the moved copy
// compared byte for byte.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(gen() & 0xff);
    return bytes;
}

TEST_F(PrefsTest, RandomBytesFileIsMovedAsideAndStoreStartsEmpty) {
    // The store must let go of the file first, or closing it later could write over the garbage.
    Prefs::Close();
    const std::string garbage = RandomBytes(8192, 1);
    const std::string walGarbage = RandomBytes(1000, 2);
    ASSERT_TRUE(Files::WriteAll(path_, garbage));
    // A write-ahead log belongs to its database. Left in place it would sit beside the new, empty
    // file, so it has to move along with the old one.
    ASSERT_TRUE(Files::WriteAll(path_ + "-wal", walGarbage));

    LogCapture log;
    // Damage is not a failure to open: the result is true because a fresh store takes the old
    // one's place.
    EXPECT_TRUE(Prefs::Open(path_));
    EXPECT_TRUE(log.Has(Log::Level::Error, "damaged"));
    EXPECT_EQ(Files::ReadAll(path_ + ".damaged-1"), garbage);
    EXPECT_EQ(Files::ReadAll(path_ + ".damaged-1-wal"), walGarbage);

    EXPECT_FALSE(Prefs::Get().HasKey("SoundKey"));
    EXPECT_TRUE(Prefs::Get().GetBool("SoundKey", true));
    Prefs::Get().SetInt("after", 1);
    // The replacement must be a real file, so a value written to it has to survive a reopening.
    Reopen();
    EXPECT_EQ(Prefs::Get().GetInt("after", 0), 1);

    // A second damage does not overwrite the first copy.
    Prefs::Close();
    ASSERT_TRUE(Files::WriteAll(path_, RandomBytes(4096, 3)));
    EXPECT_TRUE(Prefs::Open(path_));
    EXPECT_EQ(Files::ReadAll(path_ + ".damaged-1"), garbage);
    EXPECT_TRUE(Files::Exists(path_ + ".damaged-2"));
}

TEST_F(PrefsTest, DatabaseWithGarbledPagesIsMovedAside) {
    // 300 values of 100 bytes come to 30000 bytes of text alone, enough to spread over many pages
    // and pass the size check below.
    for (int i = 0; i < 300; ++i) Prefs::Get().SetString("key" + std::to_string(i), std::string(100, 'x'));
    Prefs::Close();  // checkpoints everything into the file
    auto bytes = Files::ReadAll(path_);
    ASSERT_TRUE(bytes && bytes->size() > 16384);
    // Keep the header page valid, garble the b-tree pages after it.
    const std::string noise = RandomBytes(bytes->size() - 4096, 4);
    // Replaces bytes one for one, so the file keeps its length and cannot be recognised by its
    // size.
    bytes->replace(4096, noise.size(), noise);
    ASSERT_TRUE(Files::WriteAll(path_, *bytes));

    LogCapture log;
    EXPECT_TRUE(Prefs::Open(path_));
    EXPECT_TRUE(log.Has(Log::Level::Error, "damaged"));
    EXPECT_TRUE(Files::Exists(path_ + ".damaged-1"));
    EXPECT_FALSE(Prefs::Get().HasKey("key1"));
}

TEST_F(PrefsTest, UnopenableLocationFallsBackToMemory) {
    Prefs::Close();
    LogCapture log;
    // A directory where the file should be.
    const std::string blocked = (dir_ / "blocked").string();
    fs::create_directories(blocked);
    // False tells the caller that nothing will reach the disk, yet the store can be used for the
    // session, as the write and read below show.
    EXPECT_FALSE(Prefs::Open(blocked));
    EXPECT_TRUE(log.Has(Log::Level::Error, "in memory"));
    Prefs::Get().SetInt("k", 2);
    EXPECT_EQ(Prefs::Get().GetInt("k", 0), 2);
    // The directory is left alone and not moved aside like a damaged database.
    EXPECT_TRUE(fs::is_directory(blocked));
}

// A disk that cannot take a write, before the start or during the session. The stored progress
// is still shown, the session's changes are read back from memory, and once the disk takes
// writes again every one of them reaches the file.
struct DiskTrouble {
    // Used in the folder's name and in the test's name, so it must be unique and made of letters
    // and digits.
    const char* name;
    bool beforeOpen;            // the trouble starts before the store opens
    void (*start)(SmallDisk&);  // makes the disk refuse writes
    // Undoes `start`, so that waiting changes can be written.
    void (*end)(SmallDisk&);
};

// Does not build on `PrefsTest`, so each test opens and closes the store itself, on the small
// disk's path.
class PrefsOnTroubledDisk : public ::testing::TestWithParam<DiskTrouble> {};

TEST_P(PrefsOnTroubledDisk, KeepsTheProgressAndSavesTheChangesOnceItCan) {
    const DiskTrouble& trouble = GetParam();
    SmallDisk disk((fs::path(LOOPROOM_TEST_TMP) / "platform_storage" / ("disk-" + std::string(trouble.name))).string(),
                   512 * 1024);
    // Not every machine lets a test mount a disk; there the test is skipped with the reason and
    // does not fail.
    if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
    const std::string path = disk.Path() + "/prefs.sqlite";
    ASSERT_TRUE(Prefs::Open(path));
    // These three values are stored while the disk still works. Later one is left alone, one
    // deleted and one overwritten.
    Prefs::Get().SetInt("LastLevelKey", 3);
    Prefs::Get().SetIntArray("CurrentRoomDataKey", {101, 202});
    Prefs::Get().SetBool("SoundKey", true);

    LogCapture log;
    if (trouble.beforeOpen) {
        Prefs::Close();
        trouble.start(disk);
        // Opening reports false, but the values already in the file must still be readable below.
        EXPECT_FALSE(Prefs::Open(path));
    } else {
        trouble.start(disk);
    }
    // Three changes of different sorts, an overwrite, a new key and a deletion, which is the count
    // the log message names later.
    Prefs::Get().SetBool("SoundKey", false);
    Prefs::Get().SetIntArray("ListRoomUnlockKey", std::vector<int>(2000, 7));  // more than a full disk takes
    Prefs::Get().DeleteKey("CurrentRoomDataKey");
    EXPECT_TRUE(Prefs::Get().Unsaved());
    EXPECT_TRUE(log.Has(Log::Level::Error, "cannot be saved now"));
    EXPECT_EQ(Prefs::Get().GetInt("LastLevelKey", 1), 3) << "the stored progress is shown";
    EXPECT_FALSE(Prefs::Get().GetBool("SoundKey", true)) << "the session reads its own changes";
    EXPECT_EQ(Prefs::Get().GetIntArray("ListRoomUnlockKey").size(), 2000u);
    // The row is still in the file at this point, so the waiting deletion has to hide it.
    EXPECT_FALSE(Prefs::Get().HasKey("CurrentRoomDataKey"));

    trouble.end(disk);
    // Stands for 120 frames of the game loop; the changes need not be saved by the first call,
    // only by the end of the run.
    for (int frame = 0; frame < 120; ++frame) Prefs::SaveWaiting();
    EXPECT_FALSE(Prefs::Get().Unsaved());
    EXPECT_TRUE(log.Has(Log::Level::Info, "3 waiting changes saved"));
    Prefs::Close();

    // Opened anew, so these values come from the file and no longer from the memory that carried
    // them through the trouble.
    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::Get().GetInt("LastLevelKey", 1), 3);
    EXPECT_FALSE(Prefs::Get().GetBool("SoundKey", true));
    EXPECT_EQ(Prefs::Get().GetIntArray("ListRoomUnlockKey").size(), 2000u);
    EXPECT_FALSE(Prefs::Get().HasKey("CurrentRoomDataKey"));
    Prefs::Close();
}

// The lambdas capture nothing, which lets them convert to the plain function pointers in
// `DiskTrouble`. A failed `ASSERT_TRUE` inside one leaves only that lambda; the test body goes on,
// with the failure recorded.
INSTANTIATE_TEST_SUITE_P(
    Disks, PrefsOnTroubledDisk,
    ::testing::Values(
        DiskTrouble{"FullBeforeTheStart", true, [](SmallDisk& d) { d.Fill(); }, [](SmallDisk& d) { d.Free(); }},
        DiskTrouble{"FullDuringTheSession", false, [](SmallDisk& d) { d.Fill(); }, [](SmallDisk& d) { d.Free(); }},
        DiskTrouble{"ReadOnlyBeforeTheStart", true, [](SmallDisk& d) { ASSERT_TRUE(d.SetReadOnly(true)); },
                    [](SmallDisk& d) { ASSERT_TRUE(d.SetReadOnly(false)); }}),
    [](const ::testing::TestParamInfo<DiskTrouble>& info) { return std::string(info.param.name); });

}  // namespace
