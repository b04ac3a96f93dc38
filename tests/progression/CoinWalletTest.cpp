// The wallet's rules on its own: the daily cap on minute pay, and a purchase that is refused or
// fails to store changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/storage/Prefs.h"
#include "progression/CoinWallet.h"

namespace fs = std::filesystem;
using engine::Prefs;

namespace {

// Runs the wallet's static calls against a real preference store and checks both what they return
// and what they leave stored. The wallet and the direct reads and writes in the tests meet in the
// one store SetUp opens, so a test can plant a balance under CoinKey and read the result back raw.
// The store must be open before the first wallet call, and TearDown closes it so the next test can
// open its own.
class CoinWalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(LOOPROOM_TEST_TMP) / "progression_wallet" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Coins or minute counts left by an earlier run would otherwise change the expected
        // balances.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_TRUE(Prefs::Open((dir_ / "prefs.sqlite").string()));
    }
    void TearDown() override { Prefs::Close(); }
    fs::path dir_;
};

TEST_F(CoinWalletTest, MinutePayStopsAtTheDailyCapAndStartsAgainNextDay) {
    for (int i = 0; i < CoinWallet::kMinutesPerDay; ++i) EXPECT_TRUE(CoinWallet::EarnPlayMinute("2026-12-25")) << i;
    EXPECT_FALSE(CoinWallet::EarnPlayMinute("2026-12-25"));
    EXPECT_EQ(CoinWallet::Balance(), CoinWallet::kMinutesPerDay * CoinWallet::kMinuteReward);
    EXPECT_EQ(CoinWallet::MinutesLeftToday("2026-12-25"), 0);
    EXPECT_EQ(CoinWallet::MinutesLeftToday("2026-12-26"), CoinWallet::kMinutesPerDay);
    EXPECT_TRUE(CoinWallet::EarnPlayMinute("2026-12-26"));
    // The count restarts with the new date instead of going on from the cap; -1 would mean the key
    // was never written.
    EXPECT_EQ(Prefs::Get().GetInt(CoinWallet::PlayMinuteCountKey, -1), 1);
}

TEST_F(CoinWalletTest, ASpendIsAllOrNothing) {
    Prefs::Get().SetInt("CoinKey", 100);
    const uint64_t version = CoinWallet::Version();
    Prefs::Batch item;
    item.SetIntArray("ListRoomUnlockKey", {15});
    EXPECT_FALSE(CoinWallet::Spend(250, "room_item_15", item)) << "too few coins";
    EXPECT_EQ(CoinWallet::Missing(250), 150);
    EXPECT_FALSE(Prefs::Get().HasKey("ListRoomUnlockKey"));
    EXPECT_EQ(CoinWallet::Version(), version);

    // A price equal to the balance is affordable: 100 - 100 leaves 0. The batch refused above is
    // used again unchanged.
    EXPECT_TRUE(CoinWallet::Spend(100, "room_item_15", item));
    EXPECT_EQ(CoinWallet::Balance(), 0);
    EXPECT_EQ(Prefs::Get().GetIntArray("ListRoomUnlockKey"), std::vector<int>{15});
    EXPECT_GT(CoinWallet::Version(), version);
    EXPECT_FALSE(CoinWallet::Earn(0, "nothing"));
    EXPECT_FALSE(CoinWallet::Spend(-5, "refund", {}));
}

// Rewards near the largest int: the balance stops there; a negative balance an older version
// stored by overflowing reads as none.
TEST_F(CoinWalletTest, TheBalanceStopsAtTheLargestIntInsteadOfOverflowing) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int stored, earned, balance;
    } cases[] = {
        {kMax - 10, 10, kMax},
        {kMax - 10, 11, kMax},
        {kMax, 1, kMax},
        {kMax - 5, kMax, kMax},
        {-2147483000, 500, 500},
    };
    for (const Case& c : cases) {
        Prefs::Get().SetInt("CoinKey", c.stored);
        EXPECT_TRUE(CoinWallet::Earn(c.earned, "test")) << c.stored << " + " << c.earned;
        EXPECT_EQ(CoinWallet::Balance(), c.balance) << c.stored << " + " << c.earned;
        // Balance() alone could hide a wrong stored value by correcting it on reading. For
        // -2147483000 plus 500, the store must hold 500, not -2147482500.
        EXPECT_EQ(Prefs::Get().GetInt("CoinKey", 0), c.balance) << c.stored << " + " << c.earned << ": stored";
    }
    Prefs::Get().SetInt("CoinKey", -5);
    // Counting -5 as 0 also keeps the subtraction in range: kMax - (-5) would overflow.
    EXPECT_EQ(CoinWallet::Missing(kMax), kMax);
    EXPECT_FALSE(CoinWallet::Spend(1, "room_item_1", {}));
}

}  // namespace
