// Typed accessors over the preference store for the game's settings and progress. No state of its
// own: every getter reads the store, every setter writes at once.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "foundation/VehicleType.h"

class SectionSettings {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Keys. Other classes (LevelData, BeatItemView, RateController, CrossAdsManager, ServicesManager)
    // read and write the keys at the end of this list directly.
    static constexpr const char* SoundKey = "SoundKey";
    static constexpr const char* VibrationKey = "VibrationKey";
    static constexpr const char* LastLevelKey = "LastLevelKey";
    static constexpr const char* FirstOpenKey = "FirstOpenKey";
    static constexpr const char* CoinKey = "CoinKey";
    static constexpr const char* HintKey = "HintKey";
    static constexpr const char* PowerUpKey = "PowerUpKey";
    static constexpr const char* BonusKey = "BonusKey";
    static constexpr const char* OptimalChoiceKey = "OptimalChoiceKey";
    static constexpr const char* CurrentVehicleDataKey = "CurrentVehicleDataKey";
    static constexpr const char* ListVehicleActivesKey = "ListVehicleActivesKey";
    static constexpr const char* CurrentRoomDataKey = "CurrentRoomDataKey";
    static constexpr const char* ListRoomUnlockKey = "ListRoomUnlockKey";
    static constexpr const char* WaitingBonusRoomKey = "WaitingBonusRoomKey";
    static constexpr const char* RoomClaimCoinLastTimeKey = "RoomClaimCoinLastTimeKey";
    static constexpr const char* FirstOpenRoomKey = "FirstOpenRoomKey";
    static constexpr const char* OpenRoomAtLevel30Key = "OpenRoomAtLevel30Key";
    static constexpr const char* OpenRoomAtLevel60Key = "OpenRoomAtLevel60Key";
    // Declared for completeness of the vocabulary; nothing stores them.
    static constexpr const char* CurrentPetDataKey = "CurrentPetDataKey";
    static constexpr const char* CurrentBallDataKey = "CurrentBallDataKey";
    static constexpr const char* ListPetActivesKey = "ListPetActivesKey";
    static constexpr const char* ListBallActivesKey = "ListBallActivesKey";
    static constexpr const char* ListLevelUnlockByAdsKey = "ListLevelUnlockByAdsKey";
    // Keys owned by other classes.
    static constexpr const char* LevelStatusKey = "LevelStatusKey";  // + record id
    static constexpr const char* HasRateKey = "HasRateKey";
    static constexpr const char* RateLevelKey = "RateLevelKey";
    static constexpr const char* CrossAdsTotalKey = "CROSS_ADS_TOTAL";
    static constexpr const char* CrossAdsInfoKey = "CROSS_ADS_INFO";  // + index from 0
    static constexpr const char* FirstPlayDateKey = "first_play_date";

    /// Number of levels (not stored).
    static constexpr int TotalLevel = 8;

    static bool FirstOpen();
    static void SetFirstOpen(bool value);
    static bool SoundEnable();
    static void SetSoundEnable(bool value);
    static bool VibrationEnable();
    static void SetVibrationEnable(bool value);
    static int LastLevel();
    static void SetLastLevel(int value);

    static int Coin();
    static void SetCoin(int value);
    static int Hint();
    static void SetHint(int value);
    static int PowerUp();
    static void SetPowerUp(int value);
    static bool IsBonus();
    static void SetIsBonus(bool value);
    static bool IsOptimalChoice();
    static void SetIsOptimalChoice(bool value);

    /// A stored name that is not a vehicle name reads as Normal (with a warning).
    static VehicleType CurrentVehicleActive();
    static void SetCurrentVehicleActive(VehicleType value);
    /// Owned vehicles in order of acquisition; stored names that are not vehicle names are skipped.
    static std::vector<VehicleType> GetListVehicleActives();
    static void SetListVehicleActives(const std::vector<VehicleType>& list);

    static std::vector<int> GetCurrentRoomActives();
    static void SetListRoomActives(const std::vector<int>& list);
    static std::vector<int> GetListRoomUnlocks();
    static void SetListRoomUnlocks(const std::vector<int>& list);
    /// True while the rooms were never set up ("CurrentRoomDataKey" absent).
    static bool FirstSetupRoom();

    /// Stores now on first read. An unreadable stored value reads as now (with a warning).
    static TimePoint RoomCoinLastClaimed();
    static void SetRoomCoinLastClaimed(TimePoint value);

    static bool IsRoomBonusItemUnlock();
    static void SetIsRoomBonusItemUnlock(bool value);
    static bool FirstOpenRoom();
    static void SetFirstOpenRoom(bool value);
    static bool OpenRoomAtLV30();
    static void SetOpenRoomAtLV30(bool value);
    static bool OpenRoomAtLV60();
    static void SetOpenRoomAtLV60(bool value);

    // Date helpers, in local time (engine::WallClock's offset).
    /// Round-trip format, e.g. "2026-12-22T21:07:44.1234567+01:00" (seven fractional digits, local offset).
    static std::string FormatDateO(TimePoint value);
    /// Exact parse of the round-trip format; the suffix may be an offset, "Z" or absent (local time).
    static std::optional<TimePoint> ParseDateO(const std::string& text);
    /// "yyyy-MM-dd" of the local date.
    static std::string FormatDate(TimePoint value);
    /// General date parse: "yyyy-MM-dd", "yyyy/MM/dd", "MM/dd/yyyy", optionally followed by a time
    /// ("HH:mm[:ss[.fffffff]]" after 'T' or a space) and an offset or "Z"; dates alone are local midnight.
    static std::optional<TimePoint> ParseDate(const std::string& text);
};
