// Links a page hands over while the game runs (hashchange): the host passes every one on as it is,
// and the game opens only what names a mix.
#include <string>

#include "../screens/ScreensTestSupport.h"
#include "MixTestSupport.h"
#include "mixes/Mix.h"
#include "mixes/MixLink.h"
#include "mixes/MixPlayer.h"
#include "platform/runtime/Host.h"

namespace {

using screens_test::ScreensTest;

class LinkHandover : public ScreensTest {};

TEST_F(LinkHandover, OnlyALinkThatNamesAMixOpensOne) {
    std::string error;
    std::optional<Mix> mix = Mix::Parse(mixes_test::kFourLoops, &error);
    ASSERT_TRUE(mix) << error;
    Begin("Scenes/Main");
    RunFor(1);
    MixPlayer* player = MixPlayer::Instance();
    ASSERT_NE(player, nullptr);

    // The page's own anchors and a cleared fragment.
    for (const char* link : {"", "#", "#privacy", "https://looproom.app/play/index.html#top"}) {
        engine::HostLinks::Give(link);
        RunFor(0.5);
        EXPECT_FALSE(player->IsReplaying()) << link;
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();

    engine::HostLinks::Give(MixLink::Link(*mix));
    EXPECT_TRUE(RunUntil([&] { return player->IsReplaying(); }, 3));

    // A damaged one gives way to the level list with the reason.
    engine::HostLinks::Give("#mix=AAAA");
    RunFor(0.5);
    EXPECT_FALSE(player->IsReplaying());
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("This mix link cannot be played"), std::string::npos) << errors[0];
}

}  // namespace
