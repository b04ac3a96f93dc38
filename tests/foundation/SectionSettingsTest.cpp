// Stored settings: keys, encodings and defaults as other parts of the game and end-to-end tests read them.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/SectionSettings.h"
#include "platform/device/Device.h"
#include "platform/storage/Prefs.h"

namespace fs = std::filesystem;
using namespace std::chrono;
using engine::Prefs;
using engine::WallClock;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Gives each test an empty store and a clock that stands at now, one hour ahead of UTC. Tests
// write through SectionSettings and read the raw store through P(), or the other way round, which
// pins both the key and the encoding of a setting.
class SettingsTest : public ::testing::Test {
protected:
    // The directory carries the test's name and is deleted before the store is opened, so values
    // left by an earlier run cannot hide a wrong default. If opening fails, the fatal assertion
    // keeps the test body from running.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto dir = fs::path(LOOPROOM_TEST_TMP) / "foundation" / info->name();
        fs::remove_all(dir);
        ASSERT_TRUE(Prefs::Open((dir / "prefs.sqlite").string()));
        WallClock::SetUtcOffsetOverride(hours(1));
        // The provider reads the member at each call, so a test moves the clock by changing now.
        WallClock::SetProvider([this] { return now; });
    }
    // The provider holds a pointer to this fixture and has to be taken out before the fixture is
    // destroyed. Clock and offset are shared by the whole process, so leaving them set would also
    // reach later tests.
    void TearDown() override {
        WallClock::SetProvider(nullptr);
        WallClock::SetUtcOffsetOverride(std::nullopt);
        Prefs::Close();
    }
    Prefs& P() { return Prefs::Get(); }

    // 2026-12-22T20:07:44.1234567Z
    system_clock::time_point now = sys_days(2026y / 12 / 22) + 20h + 7min + 44s + nanoseconds(123456700);
};

// One row of the table below: the raw key, the value expected from an empty store, and the
// accessors that must use that key.
struct BoolSetting {
    const char* key;
    bool def;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

TEST_F(SettingsTest, BoolSettingsStoreOneOrZeroAndOnlyOneReadsTrue) {
    const BoolSetting settings[] = {
        {"SoundKey", true, SectionSettings::SoundEnable, SectionSettings::SetSoundEnable},
        {"VibrationKey", true, SectionSettings::VibrationEnable, SectionSettings::SetVibrationEnable},
        {"FirstOpenKey", true, SectionSettings::FirstOpen, SectionSettings::SetFirstOpen},
        {"BonusKey", false, SectionSettings::IsBonus, SectionSettings::SetIsBonus},
        {"OptimalChoiceKey", false, SectionSettings::IsOptimalChoice, SectionSettings::SetIsOptimalChoice},
        {"WaitingBonusRoomKey", false, SectionSettings::IsRoomBonusItemUnlock, SectionSettings::SetIsRoomBonusItemUnlock},
        {"FirstOpenRoomKey", false, SectionSettings::FirstOpenRoom, SectionSettings::SetFirstOpenRoom},
        {"OpenRoomAtLevel30Key", false, SectionSettings::OpenRoomAtLV30, SectionSettings::SetOpenRoomAtLV30},
        {"OpenRoomAtLevel60Key", false, SectionSettings::OpenRoomAtLV60, SectionSettings::SetOpenRoomAtLV60},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(s.get(), s.def);
        // Reading a default must not store it.
        EXPECT_FALSE(P().HasKey(s.key));
        s.set(false);
        // The fallback of -1 tells a stored 0 from a missing key.
        EXPECT_EQ(P().GetInt(s.key, -1), 0);
        EXPECT_FALSE(s.get());
        s.set(true);
        EXPECT_EQ(P().GetInt(s.key, -1), 1);
        EXPECT_TRUE(s.get());
        // Only 1 counts as true, so another non-zero number such as 5 reads as false, even for
        // settings whose default is true.
        P().SetInt(s.key, 5);
        EXPECT_FALSE(s.get());
    }
}

TEST_F(SettingsTest, IntSettingsUseTheirKeysAndDefaults) {
    struct IntSetting {
        const char* key;
        int def;
        std::function<int()> get;
        std::function<void(int)> set;
    };
    const IntSetting settings[] = {
        {"LastLevelKey", 1, SectionSettings::LastLevel, SectionSettings::SetLastLevel},
        {"CoinKey", 0, SectionSettings::Coin, SectionSettings::SetCoin},
        {"HintKey", 0, SectionSettings::Hint, SectionSettings::SetHint},
        {"PowerUpKey", 0, SectionSettings::PowerUp, SectionSettings::SetPowerUp},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(s.get(), s.def);
        // 4 differs from every default in the table, so a getter that ignored the store would be
        // noticed.
        s.set(4);
        EXPECT_EQ(P().GetInt(s.key, -1), 4);
        EXPECT_EQ(s.get(), 4);
    }
    EXPECT_EQ(SectionSettings::TotalLevel, 8);
}

TEST_F(SettingsTest, FreshStoreDefaults) {
    EXPECT_TRUE(SectionSettings::SoundEnable());
    EXPECT_TRUE(SectionSettings::VibrationEnable());
    EXPECT_EQ(SectionSettings::LastLevel(), 1);
    EXPECT_TRUE(SectionSettings::FirstOpen());
    EXPECT_THAT(SectionSettings::GetListVehicleActives(), IsEmpty());
    EXPECT_EQ(SectionSettings::CurrentVehicleActive(), VehicleType::Normal);
    EXPECT_TRUE(SectionSettings::FirstSetupRoom());
    EXPECT_THAT(SectionSettings::GetCurrentRoomActives(), IsEmpty());
    EXPECT_THAT(SectionSettings::GetListRoomUnlocks(), IsEmpty());
    // These two are read straight from the store through their key constants, with the fallback
    // given at the call.
    EXPECT_EQ(P().GetInt(SectionSettings::RateLevelKey, 0), 0);
    EXPECT_EQ(P().GetInt(SectionSettings::CrossAdsTotalKey, 0), 0);
}

// The list comes back as it was set, with Vehicle2 ahead of Normal, so it is neither sorted nor
// regrouped. Since names are stored, renaming a VehicleType value would orphan what players
// already have saved.
TEST_F(SettingsTest, VehiclesAreStoredByNameInOrder) {
    SectionSettings::SetListVehicleActives({VehicleType::Vehicle2, VehicleType::Normal});
    EXPECT_THAT(P().GetStringArray("ListVehicleActivesKey"), ElementsAre("Vehicle2", "Normal"));
    EXPECT_THAT(SectionSettings::GetListVehicleActives(), ElementsAre(VehicleType::Vehicle2, VehicleType::Normal));

    SectionSettings::SetCurrentVehicleActive(VehicleType::Vehicle3);
    EXPECT_EQ(P().GetString("CurrentVehicleDataKey"), "Vehicle3");
    EXPECT_EQ(SectionSettings::CurrentVehicleActive(), VehicleType::Vehicle3);
}

TEST_F(SettingsTest, UnknownVehicleNamesAreSkippedOrReadAsNormal) {
    // Matching is case-sensitive: "normal" is dropped just like "Boat", and the two known names
    // keep their order.
    P().SetStringArray("ListVehicleActivesKey", {"Vehicle3", "Boat", "normal", "Vehicle1"});
    EXPECT_THAT(SectionSettings::GetListVehicleActives(), ElementsAre(VehicleType::Vehicle3, VehicleType::Vehicle1));
    // A single value cannot be skipped as a list entry can, so an unknown name falls back to
    // Normal. "None" is a known name and is read as itself.
    P().SetString("CurrentVehicleDataKey", "Boat");
    EXPECT_EQ(SectionSettings::CurrentVehicleActive(), VehicleType::Normal);
    P().SetString("CurrentVehicleDataKey", "None");
    EXPECT_EQ(SectionSettings::CurrentVehicleActive(), VehicleType::None);
}

TEST_F(SettingsTest, RoomListsAndFirstSetup) {
    EXPECT_TRUE(SectionSettings::FirstSetupRoom());
    // Storing an empty list already ends the first setup: what counts is that the list was
    // written, not that it holds a room.
    SectionSettings::SetListRoomActives({});
    EXPECT_FALSE(SectionSettings::FirstSetupRoom());
    SectionSettings::SetListRoomActives({12, 3, 7});
    SectionSettings::SetListRoomUnlocks({3});
    EXPECT_THAT(SectionSettings::GetCurrentRoomActives(), ElementsAre(12, 3, 7));
    EXPECT_THAT(SectionSettings::GetListRoomUnlocks(), ElementsAre(3));

    auto list = SectionSettings::GetListRoomUnlocks();
    list.push_back(9);
    EXPECT_THAT(SectionSettings::GetListRoomUnlocks(), ElementsAre(3)) << "a list read is the caller's copy";
}

// The first read has a side effect: with no stored time it returns the clock's time and saves it.
// 20:07 UTC is written as 21:07 with +01:00, and with seven digits of fraction.
TEST_F(SettingsTest, RoomCoinLastClaimedStoresNowOnFirstReadInRoundTripFormat) {
    EXPECT_FALSE(P().HasKey("RoomClaimCoinLastTimeKey"));
    EXPECT_EQ(SectionSettings::RoomCoinLastClaimed(), now);
    EXPECT_EQ(P().GetString("RoomClaimCoinLastTimeKey"), "2026-12-22T21:07:44.1234567+01:00");

    // Later reads give the stored time, not the clock.
    const auto first = now;
    now += hours(5);
    EXPECT_EQ(SectionSettings::RoomCoinLastClaimed(), first);

    // 100 nanoseconds is one step of the seventh digit, the smallest difference the format can
    // hold, and it has to survive the round trip.
    const auto claimed = now + minutes(3) + nanoseconds(100);
    SectionSettings::SetRoomCoinLastClaimed(claimed);
    EXPECT_EQ(SectionSettings::RoomCoinLastClaimed(), claimed);

    // Text that does not parse is treated like a missing time, and the read gives the clock's
    // time, by now five hours on.
    P().SetString("RoomClaimCoinLastTimeKey", "yesterday");
    EXPECT_EQ(SectionSettings::RoomCoinLastClaimed(), now);
}

TEST_F(SettingsTest, RoundTripFormatUsesTheLocalOffset) {
    // Half an hour in a negative offset checks that the sign covers hours and minutes alike: 20:07
    // less 5:30 is 14:37, written with -05:30.
    WallClock::SetUtcOffsetOverride(-(hours(5) + minutes(30)));
    EXPECT_EQ(SectionSettings::FormatDateO(now), "2026-12-22T14:37:44.1234567-05:30");
    // A zero offset is written as +00:00, not as Z, though the parser accepts both.
    WallClock::SetUtcOffsetOverride(seconds(0));
    EXPECT_EQ(SectionSettings::FormatDateO(now), "2026-12-22T20:07:44.1234567+00:00");
    // Sub-tick digits are dropped, not rounded.
    EXPECT_EQ(SectionSettings::FormatDateO(now + nanoseconds(99)), "2026-12-22T20:07:44.1234567+00:00");
}

TEST_F(SettingsTest, RoundTripParseIsExact) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The accepted rows all name the same instant: 21:07 at +01:00, 20:07 in UTC and 15:07 at
    // -05:00. Each rejected row breaks one thing, such as six digits of fraction, a space for the
    // T, month 13, 30 February, hour 24 or a trailing space.
    const Case cases[] = {
        {"2026-12-22T21:07:44.1234567+01:00", true},
        {"2026-12-22T20:07:44.1234567Z", true},
        {"2026-12-22T21:07:44.1234567", true},  // no zone: local time (+01:00 here)
        {"2026-12-22T15:07:44.1234567-05:00", true},
        {"2026-12-22T21:07:44.123456+01:00", false},
        {"2026-12-22 21:07:44.1234567+01:00", false},
        {"2026-12-22T21:07:44+01:00", false},
        {"2026-13-22T21:07:44.1234567+01:00", false},
        {"2026-02-30T21:07:44.1234567+01:00", false},
        {"2026-12-22T24:07:44.1234567+01:00", false},
        {"2026-12-22T21:07:44.1234567+01:00 ", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto parsed = SectionSettings::ParseDateO(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        // Testing parsed as well keeps a wrongly rejected row from dereferencing an empty
        // optional; the check above has already reported it, and the loop goes on.
        if (c.ok && parsed) {
            EXPECT_EQ(*parsed, now) << c.text;
        }
    }
}

TEST_F(SettingsTest, DateFormatAndGeneralParse) {
    EXPECT_EQ(SectionSettings::FormatDate(now), "2026-12-22");
    // 23:30 UTC is 00:30 on the next day at +01:00, so the date moves on to the 23rd.
    EXPECT_EQ(SectionSettings::FormatDate(sys_days(2026y / 12 / 22) + 23h + 30min), "2026-12-23") << "local date";

    // Midnight local time at +01:00 is 23:00 UTC on the day before, hence the hour taken off.
    const auto localMidnight = sys_days(2026y / 12 / 22) - hours(1);
    // A date without a time means local midnight. FormatDate followed by ParseDate therefore loses
    // the time of day and does not give back now.
    EXPECT_EQ(SectionSettings::ParseDate("2026-12-22"), localMidnight);
    EXPECT_EQ(SectionSettings::ParseDate(SectionSettings::FormatDate(now)), localMidnight);
    EXPECT_EQ(SectionSettings::ParseDate("2026/12/22"), localMidnight);
    // With slashes and the year last, the month comes first.
    EXPECT_EQ(SectionSettings::ParseDate("12/22/2026"), localMidnight);
    EXPECT_EQ(SectionSettings::ParseDate("2026-1-5"), sys_days(2026y / 1 / 5) - hours(1));
    EXPECT_EQ(SectionSettings::ParseDate("2026-12-22T20:07:44.1234567Z"), now);
    // A time without a zone is local and may leave out the seconds: 21:07 here is 20:07 UTC.
    EXPECT_EQ(SectionSettings::ParseDate("2026-12-22 21:07"), sys_days(2026y / 12 / 22) + 20h + 7min);
    // A hand-edited store may hold dates the clock cannot count to (it overflowed in 2262).
    for (const char* bad : {"", "yesterday", "2026-12-32", "22.12.2026", "2026-12-22T25:00", "9999-12-31", "2262-04-12", "1000-01-01"})
        EXPECT_EQ(SectionSettings::ParseDate(bad), std::nullopt) << bad;

    // What the first-play day count builds on: whole days, truncated.
    const auto firstPlay = *SectionSettings::ParseDate("2026-12-20");
    // The first play counts from local midnight, 23:00 UTC on the 19th. From there to now is 2
    // days, 21 hours and some minutes, which duration_cast cuts to 2.
    EXPECT_EQ(duration_cast<days>(now - firstPlay).count(), 2);
}

}  // namespace
