/*
 * Maps typed settings onto keys of the preference store and converts instants to and from text.
 * Vehicles are stored by name, and the room coin time as local time with its offset. Formatting
 * goes through ToLocal; both parsers split the text with a regular expression and pass the pieces
 * to Compose, which rejects fields out of range and uses FromLocal when the text names no zone.
 * Reading leaves the store unchanged except in RoomCoinLastClaimed, which fills in its missing
 * key.
 */
#include "foundation/SectionSettings.h"

#include <cstdio>
#include <regex>

#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"

using engine::Log;
using engine::Prefs;
using engine::WallClock;

namespace {

using namespace std::chrono;
using Ticks = duration<int64_t, std::ratio<1, 10'000'000>>;  // 100 ns, the resolution of "O"

bool GetBoolKey(const char* key, bool def) { return Prefs::Get().GetBool(key, def); }
void SetBoolKey(const char* key, bool value) { Prefs::Get().SetBool(key, value); }
int GetIntKey(const char* key, int def) { return Prefs::Get().GetInt(key, def); }
void SetIntKey(const char* key, int value) { Prefs::Get().SetInt(key, value); }

struct LocalParts {
    year_month_day date;
    int hour, minute, second;
    int64_t ticks;  // within the second
    seconds offset;
};

// Shifts the instant by the offset in force at that moment, then peels off day, hours, minutes and
// seconds; what remains is less than 10,000,000 ticks.
LocalParts ToLocal(SectionSettings::TimePoint value) {
    LocalParts parts{};
    parts.offset = WallClock::UtcOffset(value);
    // floor rounds towards the past, which keeps the time of day from going negative before 1970:
    // at offset zero, one second before the epoch is 1969-12-31 23:59:59.
    const auto local = floor<Ticks>(value + parts.offset);
    const auto day = floor<days>(local);
    parts.date = year_month_day{day};
    Ticks inDay = local - day;
    parts.hour = static_cast<int>(duration_cast<hours>(inDay).count());
    inDay -= hours(parts.hour);
    parts.minute = static_cast<int>(duration_cast<minutes>(inDay).count());
    inDay -= minutes(parts.minute);
    parts.second = static_cast<int>(duration_cast<seconds>(inDay).count());
    inDay -= seconds(parts.second);
    parts.ticks = inDay.count();
    return parts;
}

// Local wall time read as if it were UTC, turned into the instant it names in the local zone.
SectionSettings::TimePoint FromLocal(sys_time<Ticks> civil) {
    const auto guess = time_point_cast<system_clock::duration>(civil);
    // The offset depends on the instant, which is not known yet. The inner lookup gets close to it
    // and the outer one takes the offset there, which matters near a clock change. At a steady
    // +01:00, civil 12:00 looks up the offset at 11:00 UTC and returns 11:00 UTC.
    const auto offset = WallClock::UtcOffset(guess - WallClock::UtcOffset(guess));
    return guess - offset;
}

// An optional group that did not match counts as 0, which is how a date without a time becomes
// midnight.
int ToInt(const std::ssub_match& m) { return m.matched ? std::stoi(m.str()) : 0; }

// Builds the instant from matched fields; nullopt when a field is out of range.
std::optional<SectionSettings::TimePoint> Compose(int y, int mo, int d, int h, int mi, int s, const std::string& fraction,
                                                  const std::string& zone) {
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // ok() rejects days the calendar lacks, such as 30 February, as well as month 13.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    // The clock counts nanoseconds in 64 bits: years outside 1678..2261 do not fit it.
    if (y < 1678 || y > 2261) return std::nullopt;
    int64_t ticks = 0;
    if (!fraction.empty()) {
        std::string padded = fraction;
        // Missing digits are added on the right because this is a decimal fraction: "5" becomes
        // 5000000 ticks, half a second.
        padded.resize(7, '0');
        ticks = std::stoll(padded);
    }
    const sys_time<Ticks> civil = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + Ticks(ticks);
    if (zone.empty()) return FromLocal(civil);
    if (zone == "Z") return time_point_cast<system_clock::duration>(civil);
    // [+-]hh:mm or [+-]hhmm
    const int sign = zone[0] == '-' ? -1 : 1;
    const int oh = std::stoi(zone.substr(1, 2));
    // The last two characters are the minutes with or without a colon: "+05:30" and "+0530" both
    // give 5 and 30.
    const int om = std::stoi(zone.substr(zone.size() - 2));
    if (oh > 14 || om > 59) return std::nullopt;
    const auto offset = hours(oh) + minutes(om);
    // Local time is UTC plus the offset, so the offset is taken away: 12:00 at +05:30 is 06:30
    // UTC.
    return time_point_cast<system_clock::duration>(civil - sign * offset);
}

}  // namespace

// The defaults describe an empty store: first open, sound and vibration on, level 1.
bool SectionSettings::FirstOpen() { return GetBoolKey(FirstOpenKey, true); }
void SectionSettings::SetFirstOpen(bool value) { SetBoolKey(FirstOpenKey, value); }
bool SectionSettings::SoundEnable() { return GetBoolKey(SoundKey, true); }
void SectionSettings::SetSoundEnable(bool value) { SetBoolKey(SoundKey, value); }
bool SectionSettings::VibrationEnable() { return GetBoolKey(VibrationKey, true); }
void SectionSettings::SetVibrationEnable(bool value) { SetBoolKey(VibrationKey, value); }
int SectionSettings::LastLevel() { return GetIntKey(LastLevelKey, 1); }
void SectionSettings::SetLastLevel(int value) { SetIntKey(LastLevelKey, value); }

int SectionSettings::Coin() { return GetIntKey(CoinKey, 0); }
// Replaces the stored amount, as SetHint and SetPowerUp do; a caller that adds coins must read
// Coin first.
void SectionSettings::SetCoin(int value) { SetIntKey(CoinKey, value); }
int SectionSettings::Hint() { return GetIntKey(HintKey, 0); }
void SectionSettings::SetHint(int value) { SetIntKey(HintKey, value); }
int SectionSettings::PowerUp() { return GetIntKey(PowerUpKey, 0); }
void SectionSettings::SetPowerUp(int value) { SetIntKey(PowerUpKey, value); }
bool SectionSettings::IsBonus() { return GetBoolKey(BonusKey, false); }
void SectionSettings::SetIsBonus(bool value) { SetBoolKey(BonusKey, value); }
bool SectionSettings::IsOptimalChoice() { return GetBoolKey(OptimalChoiceKey, false); }
void SectionSettings::SetIsOptimalChoice(bool value) { SetBoolKey(OptimalChoiceKey, value); }

VehicleType SectionSettings::CurrentVehicleActive() {
    const std::string name = Prefs::Get().GetString(CurrentVehicleDataKey, ToString(VehicleType::Normal));
    VehicleType type = VehicleType::Normal;
    if (!TryParse(name, type)) {
        Log::Warning("Stored vehicle \"{}\" is not a vehicle; using Normal", name);
        return VehicleType::Normal;
    }
    return type;
}

void SectionSettings::SetCurrentVehicleActive(VehicleType value) {
    // The name is what gets stored, so changing a vehicle's ToString text makes values saved
    // earlier unreadable.
    Prefs::Get().SetString(CurrentVehicleDataKey, ToString(value));
}

std::vector<VehicleType> SectionSettings::GetListVehicleActives() {
    std::vector<VehicleType> list;
    // A caller that edits this list and writes it back drops the skipped names for good.
    for (const auto& name : Prefs::Get().GetStringArray(ListVehicleActivesKey)) {
        VehicleType type;
        if (TryParse(name, type))
            list.push_back(type);
        else
            Log::Warning("Stored vehicle \"{}\" is not a vehicle; skipped", name);
    }
    return list;
}

void SectionSettings::SetListVehicleActives(const std::vector<VehicleType>& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (VehicleType type : list) names.emplace_back(ToString(type));
    Prefs::Get().SetStringArray(ListVehicleActivesKey, names);
}

// Shares its key with SetListRoomActives, although the two names differ.
std::vector<int> SectionSettings::GetCurrentRoomActives() { return Prefs::Get().GetIntArray(CurrentRoomDataKey); }
void SectionSettings::SetListRoomActives(const std::vector<int>& list) {
    Prefs::Get().SetIntArray(CurrentRoomDataKey, list);
}
std::vector<int> SectionSettings::GetListRoomUnlocks() { return Prefs::Get().GetIntArray(ListRoomUnlockKey); }
void SectionSettings::SetListRoomUnlocks(const std::vector<int>& list) {
    Prefs::Get().SetIntArray(ListRoomUnlockKey, list);
}
// Tests the key that SetListRoomActives writes, so ask before saving the first room list.
bool SectionSettings::FirstSetupRoom() { return !Prefs::Get().HasKey(CurrentRoomDataKey); }

SectionSettings::TimePoint SectionSettings::RoomCoinLastClaimed() {
    auto& prefs = Prefs::Get();
    // Storing the time fixes a starting point. Without it each read would return a new now, and
    // the time since the last claim would stay near zero.
    if (!prefs.HasKey(RoomClaimCoinLastTimeKey)) prefs.SetString(RoomClaimCoinLastTimeKey, FormatDateO(WallClock::Now()));
    const std::string text = prefs.GetString(RoomClaimCoinLastTimeKey, FormatDateO(WallClock::Now()));
    if (auto value = ParseDateO(text)) return *value;
    // The unreadable text stays in the store, so each read warns and returns a new now until
    // SetRoomCoinLastClaimed replaces it.
    Log::Warning("Stored room coin time \"{}\" is unreadable; using now", text);
    return WallClock::Now();
}

void SectionSettings::SetRoomCoinLastClaimed(TimePoint value) {
    Prefs::Get().SetString(RoomClaimCoinLastTimeKey, FormatDateO(value));
}

bool SectionSettings::IsRoomBonusItemUnlock() { return GetBoolKey(WaitingBonusRoomKey, false); }
void SectionSettings::SetIsRoomBonusItemUnlock(bool value) { SetBoolKey(WaitingBonusRoomKey, value); }
// Reads false when the key is absent, whereas FirstOpen reads true.
bool SectionSettings::FirstOpenRoom() { return GetBoolKey(FirstOpenRoomKey, false); }
void SectionSettings::SetFirstOpenRoom(bool value) { SetBoolKey(FirstOpenRoomKey, value); }
bool SectionSettings::OpenRoomAtLV30() { return GetBoolKey(OpenRoomAtLevel30Key, false); }
void SectionSettings::SetOpenRoomAtLV30(bool value) { SetBoolKey(OpenRoomAtLevel30Key, value); }
bool SectionSettings::OpenRoomAtLV60() { return GetBoolKey(OpenRoomAtLevel60Key, false); }
void SectionSettings::SetOpenRoomAtLV60(bool value) { SetBoolKey(OpenRoomAtLevel60Key, value); }

std::string SectionSettings::FormatDateO(TimePoint value) {
    const LocalParts p = ToLocal(value);
    const long long offsetMinutes = duration_cast<minutes>(p.offset).count();
    // The sign is printed apart from the digits, so that division and remainder work on a positive
    // number: -210 minutes becomes "-03:30".
    const long long absMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%07lld%c%02lld:%02lld",
                  static_cast<int>(p.date.year()), static_cast<unsigned>(p.date.month()),
                  static_cast<unsigned>(p.date.day()), p.hour, p.minute, p.second, static_cast<long long>(p.ticks),
                  offsetMinutes < 0 ? '-' : '+', absMinutes / 60, absMinutes % 60);
    return buffer;
}

std::optional<SectionSettings::TimePoint> SectionSettings::ParseDateO(const std::string& text) {
    // Requires exactly the seven fractional digits that FormatDateO prints. A missing suffix
    // leaves group 8 empty, which Compose takes as local time.
    static const std::regex pattern(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{7})(Z|[+-]\d{2}:\d{2})?$)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) return std::nullopt;
    return Compose(ToInt(m[1]), ToInt(m[2]), ToInt(m[3]), ToInt(m[4]), ToInt(m[5]), ToInt(m[6]), m[7].str(),
                   m[8].str());
}

std::string SectionSettings::FormatDate(TimePoint value) {
    // The time of day is lost here: ParseDate on the result gives local midnight, not the original
    // instant.
    const LocalParts p = ToLocal(value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(p.date.year()),
                  static_cast<unsigned>(p.date.month()), static_cast<unsigned>(p.date.day()));
    return buffer;
}

std::optional<SectionSettings::TimePoint> SectionSettings::ParseDate(const std::string& text) {
    // Groups 1 to 4 hold a year-first date, 5 to 7 a month-first one, 8 to 11 the time and 12 the
    // zone. The \2 demands the same separator twice, so "2026-12/22" fails.
    static const std::regex pattern(
        R"(^\s*(?:(\d{4})([-/])(\d{1,2})\2(\d{1,2})|(\d{1,2})/(\d{1,2})/(\d{4})))"
        R"((?:[T ](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,7}))?)?)?\s*(Z|[+-]\d{2}:?\d{2})?\s*$)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) return std::nullopt;
    int y, mo, d;
    // Group 1 tells which date form matched. With the year last the month comes first:
    // "03/04/2026" is 4 March.
    if (m[1].matched) {
        y = ToInt(m[1]);
        mo = ToInt(m[3]);
        d = ToInt(m[4]);
    } else {
        mo = ToInt(m[5]);
        d = ToInt(m[6]);
        y = ToInt(m[7]);
    }
    return Compose(y, mo, d, ToInt(m[8]), ToInt(m[9]), ToInt(m[10]), m[11].str(), m[12].str());
}
