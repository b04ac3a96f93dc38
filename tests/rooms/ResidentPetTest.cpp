// The bathroom's kitten and the bedroom's bunny, through the pointer of the built game: each lives in
// its room whatever is placed there, goes about its day (idling, then trotting to another spot) and
// shows its love when tapped, then goes back to it.
#include <gtest/gtest.h>

#include <string>

#include "../support/GameRun.h"

namespace {

using namespace game_run;

const std::string kRooms = "Main/RoomPopup/RoomParent/";

std::string Mood(const Dump& d, const std::string& pet) {
    Json m = d.Field(pet, "ResidentPet", "mood");
    return m.is_string() ? m.get<std::string>() : "";
}

TEST(ResidentPet, EveryOtherRoomHasAPetThatWandersAndLovesATap) {
    const fs::path dir = FreshTestDir("resident_pet");
    struct Case {
        int room;
        double shown;  // when the room screen has switched to it
    };
    for (const Case c : {Case{2, 10.5}, Case{3, 12.5}}) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        const std::string pet = kRooms + "Room_" + std::to_string(c.room) + "/Resident";
        std::string script;
        for (int i = 1; i < c.room; ++i) script += "at " + std::to_string(7.5 + 2 * i) + " tap-object Main/RoomPopup/UI/TopBar/Right\n";
        const double t = c.shown;
        char tail[512];
        std::snprintf(tail, sizeof tail,
                      "at %g dump arrived.json\n"
                      "at %g dump later.json\n"
                      "at %g tap-object %s\n"
                      "at %g dump tapped.json\n"
                      "at %g dump after.json\n"
                      "at %g quit\n",
                      t, t + 8, t + 8.1, pet.c_str(), t + 8.4, t + 11, t + 11.1);
        script += tail;
        const fs::path run = dir / ("room" + std::to_string(c.room));
        ASSERT_EQ(RunScript(run, run / "data", script), 0) << ReadFile(run / "log.txt");
        Dump arrived(run / "arrived.json"), later(run / "later.json"), tapped(run / "tapped.json"), after(run / "after.json");
        ASSERT_TRUE(arrived.Loaded() && later.Loaded() && tapped.Loaded() && after.Loaded());

        EXPECT_TRUE(arrived.Active(pet)) << "a fresh profile, nothing placed: the pet is there";
        EXPECT_EQ(Mood(arrived, pet), "idle");
        const Json from = (*arrived.Object(pet))["position"], to = (*later.Object(pet))["position"];
        EXPECT_NE(from, to) << "it moved to another spot within eight seconds";
        EXPECT_EQ(Mood(tapped, pet), "love");
        EXPECT_EQ(tapped.Field(pet, "SkeletonAnimation", "animation"), "love");
        EXPECT_NE(Mood(after, pet), "love") << "back to its day";
    }
}

}  // namespace
