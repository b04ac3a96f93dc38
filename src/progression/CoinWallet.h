// The coin balance ("CoinKey") and every change of it. A change is stored in one transaction
// together with what earned or bought it, so a crash never leaves coins paid without the item, or
// a reward given twice. Each change goes to analytics through the service facade.
#pragma once
#include <cstdint>
#include <string>

#include "platform/storage/Prefs.h"

class CoinWallet {
public:
    // Rewards, in coins.
    static constexpr int kFullStageReward = 50;  // a level's stage filled for the first time
    static constexpr int kComboReward = 100;     // a bonus combo found
    static constexpr int kMinuteReward = 5;      // a minute of play with kMinuteBeats or more beats placed
    static constexpr int kMinuteBeats = 4;
    static constexpr int kMinutesPerDay = 20;    // minutes that pay, per calendar day

    // Keys of what has been paid out; "CoinKey" itself is SectionSettings'.
    static constexpr const char* FullStageKey = "FullStageKey";            // + level number: bool
    static constexpr const char* PlayMinuteDayKey = "PlayMinuteDayKey";    // "yyyy-MM-dd" of the count below
    static constexpr const char* PlayMinuteCountKey = "PlayMinuteCountKey";  // minutes paid that day

    static int Balance();
    /// How many coins short of `price` the balance is (0 when it is enough).
    static int Missing(int price);

    /// Adds `amount` (> 0) with `also` in one transaction; false when storing failed (nothing changed).
    /// Sends "coins_earned" with the amount, the source and the new balance.
    static bool Earn(int amount, const std::string& source, engine::Prefs::Batch also = {});
    /// Takes `price` (>= 0) with `purchase` in one transaction; false when the balance is short or
    /// storing failed, and nothing changed then. Sends "coins_spent" and "purchase".
    static bool Spend(int price, const std::string& item, engine::Prefs::Batch purchase);

    /// Minute pay still due today (0 once today's cap is reached); `today` is "yyyy-MM-dd".
    static int MinutesLeftToday(const std::string& today);
    /// Pays one minute of play, counted against today's cap. False when the cap is reached.
    static bool EarnPlayMinute(const std::string& today);

    /// Bumped by every change of the balance in this run, so counters redraw only then.
    static uint64_t Version() { return version_; }

private:
    static inline uint64_t version_ = 0;
};
