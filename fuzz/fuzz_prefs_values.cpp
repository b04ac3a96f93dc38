// Stored preference values, as a damaged or hand-edited prefs.sqlite holds them: any value of
// any kind under the game's keys reads as a value or the default, never a crash or a stall.
//
// Input: lines "K V" where the byte K picks a key and its kind, V is the stored text (an int
// kind stores V's leading number).
#include <sqlite3.h>

#include <vector>

#include "FuzzSupport.h"
#include "foundation/SectionSettings.h"
#include "gameplay/LevelData.h"
#include "platform/core/Scene.h"
#include "platform/storage/Prefs.h"
#include "screens/RateController.h"
#include "services/CrossAdsManager.h"
#include "services/ServicesManager.h"

namespace {

// The position in this table is part of the input format: adding a key anywhere, even at the end,
// changes which key the bytes of a saved input pick. With 20 keys and 64 possible values of pick /
// 4, every key can be reached with every kind.
const char* const kKeys[] = {
    "SoundKey", "VibrationKey", "LastLevelKey", "FirstOpenKey", "LevelStatusKey0", "LevelStatusKey3", "11",
    "CurrentVehicleDataKey", "ListVehicleActivesKey", "CurrentRoomDataKey", "ListRoomUnlockKey",
    "WaitingBonusRoomKey", "HasRateKey", "RateLevelKey", "CROSS_ADS_TOTAL", "CROSS_ADS_INFO0", "CROSS_ADS_INFO1",
    "first_play_date", "CoinKey", "RoomClaimCoinLastTimeKey"};
const char* const kKinds[] = {"int", "string", "int_array", "string_array"};

}  // namespace

// Each run writes a fresh database through plain SQLite, so kinds and values need not match what
// the game would store, then opens it as the preferences and calls the game's readers. Their
// results are dropped, since only a crash or a stall counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (fuzz::Scratch() / "prefs.sqlite").string();
    // The previous run left this file open as the preferences; it is closed before the file and
    // its write-ahead log are deleted, so no old rows carry over.
    engine::Prefs::Close();
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The value column has no declared type, so SQLite keeps an integer or a text just as it was
    // bound.
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)", nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    // When several lines pick the same key, the last one stays.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?, ?, ?)", -1, &put, nullptr);
    std::string_view in = fuzz::Text(data, size);
    while (!in.empty()) {
        size_t end = in.find('\n');
        std::string_view line = in.substr(0, end);
        in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
        // Skips empty lines and a key byte without a value; the rest of the input has already been
        // moved on.
        if (line.size() < 2) continue;
        const unsigned char pick = static_cast<unsigned char>(line[0]);
        const std::string_view value = line.substr(1);
        // The byte 'A' (65) gives kind 1, "string", and key 16, CROSS_ADS_INFO1.
        const char* kind = kKinds[pick % 4];
        sqlite3_bind_text(put, 1, kKeys[(pick / 4) % std::size(kKeys)], -1, SQLITE_STATIC);
        sqlite3_bind_text(put, 2, kind, -1, SQLITE_STATIC);
        // The copy supplies the terminating zero that strtoll needs. Text without a leading number
        // stores 0, and a number out of range is clamped to the 64-bit limit.
        if (pick % 4 == 0) sqlite3_bind_int64(put, 3, std::strtoll(std::string(value).c_str(), nullptr, 10));
        else sqlite3_bind_text(put, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        sqlite3_step(put);
        sqlite3_reset(put);
    }
    // The statement goes first, because sqlite3_close refuses while one is still open.
    sqlite3_finalize(put);
    sqlite3_close(db);

    engine::Prefs::Open(path);
    SectionSettings::SoundEnable();
    SectionSettings::VibrationEnable();
    SectionSettings::LastLevel();
    SectionSettings::FirstOpen();
    SectionSettings::CurrentVehicleActive();
    SectionSettings::GetListVehicleActives();
    SectionSettings::GetCurrentRoomActives();
    SectionSettings::GetListRoomUnlocks();
    SectionSettings::FirstSetupRoom();
    SectionSettings::RoomCoinLastClaimed();
    SectionSettings::IsRoomBonusItemUnlock();
    SectionSettings::Coin();
    RateController::HasRate();
    for (int id = 0; id < SectionSettings::TotalLevel; ++id) LevelData(id).State();

    engine::GameObject* holder = engine::Scene::Current().CreateObject("Services");
    auto* cross = holder->AddComponent<TORVALE::CrossAdsManager>();
    const int total = cross->CrossAdsTotal();
    for (int i = 0; i < total; ++i) cross->LoadCrossAdsInfo(i);
    holder->AddComponent<TORVALE::ServicesManager>()->GetDaySinceFirstPlay();
    // Removes the holder and its components, so the next run starts with an empty scene.
    engine::Scene::Current().Clear();
    return 0;
}
