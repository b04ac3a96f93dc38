/*
 * Earn and Spend follow the same path: check the amount, add the new balance to the caller's
 * batch, commit, and only then bump the version, log and send analytics. A failed check or commit
 * returns before those last steps, so counters and analytics hear only of stored changes. Play
 * minutes go through Earn too, with the day and its count in the batch.
 */
#include "progression/CoinWallet.h"

#include <algorithm>
#include <limits>

#include "foundation/SectionSettings.h"
#include "platform/device/Log.h"
#include "services/Bridge.h"

using engine::Prefs;

// A negative stored balance (left by an old overflow) reads as none.
int CoinWallet::Balance() { return std::max(0, SectionSettings::Coin()); }

int CoinWallet::Missing(int price) { return std::max(0, price - Balance()); }

namespace {

void Send(const std::string& name, std::vector<engine::AnalyticsParam> params) {
    if (auto* bridge = Bridge::Instance()) bridge->SendEventToFirebase(name, params);
}

}  // namespace

bool CoinWallet::Earn(int amount, const std::string& source, Prefs::Batch also) {
    // With nothing to earn, the writes in `also` aren't stored either.
    if (amount <= 0) return false;
    // The balance stops at the largest int rather than wrapping round to a negative one.
    const int before = Balance();
    // Compared by subtraction, since before + amount could itself overflow: with 2147483600 coins
    // and 100 earned, the limit is 2147483547, so the balance becomes 2147483647.
    const int balance = before > std::numeric_limits<int>::max() - amount ? std::numeric_limits<int>::max() : before + amount;
    also.SetInt(SectionSettings::CoinKey, balance);
    if (!Prefs::Get().Commit(also)) return false;
    ++version_;
    engine::Log::Info("Coins +{} ({}), balance {}", amount, source, balance);
    Send("coins_earned", {{"amount", int64_t{amount}}, {"source", source}, {"balance", int64_t{balance}}});
    return true;
}

bool CoinWallet::Spend(int price, const std::string& item, Prefs::Batch purchase) {
    if (price < 0) return false;
    const int before = Balance();
    if (before < price) return false;
    purchase.SetInt(SectionSettings::CoinKey, before - price);
    if (!Prefs::Get().Commit(purchase)) return false;
    ++version_;
    engine::Log::Info("Bought {} for {} coins, balance {}", item, price, before - price);
    Send("coins_spent", {{"amount", int64_t{price}}, {"item", item}, {"balance", int64_t{before - price}}});
    Send("purchase", {{"item", item}, {"price", int64_t{price}}, {"currency", std::string("coin")}});
    return true;
}

int CoinWallet::MinutesLeftToday(const std::string& today) {
    Prefs& p = Prefs::Get();
    // A count stored under another day reads as 0, so the cap starts anew without a reset.
    const int paid = p.GetString(PlayMinuteDayKey, "") == today ? p.GetInt(PlayMinuteCountKey, 0) : 0;
    return std::max(0, kMinutesPerDay - paid);
}

bool CoinWallet::EarnPlayMinute(const std::string& today) {
    const int left = MinutesLeftToday(today);
    if (left <= 0) return false;
    Prefs::Batch batch;
    // With 20 left the count becomes 1, with 1 left it becomes 20. If Earn can't store the batch,
    // the minute isn't counted.
    batch.SetString(PlayMinuteDayKey, today).SetInt(PlayMinuteCountKey, kMinutesPerDay - left + 1);
    return Earn(kMinuteReward, "play_minute", std::move(batch));
}
