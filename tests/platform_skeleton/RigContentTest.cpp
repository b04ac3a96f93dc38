// The shipped rigs: every file under resources/Skeletons loads, shows only art that exists, and
// has the animations the game plays by name.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/skeleton/AnimationState.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const fs::path kRes = LOOPROOM_RESOURCES_DIR;

// The beat skin test picks a name from here by family number, 0 to 3, so the order matters.
const std::vector<std::string> kDances = {"dance-drums", "dance-bass", "dance-melody", "dance-voice"};

// Rig file (relative to Skeletons/) → animations the game asks for.
const std::map<std::string, std::vector<std::string>>& RequiredAnimations() {
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid.
    static const std::map<std::string, std::vector<std::string>> m = {
        {"Dancer.json", {"idle-1", "idle-2", "dance-drums", "dance-bass", "dance-melody", "dance-voice", "muted"}},
        {"Player.json", {"idle", "walk", "skate-idle", "skate-move", "scooter-idle", "scooter-move", "car-idle",
                         "car-move", "sleep", "sit", "watch-tv", "bath", "shower", "read", "love-pet"}},
        {"Cat.json", {"idle", "walk", "love"}},
        {"Dog.json", {"idle", "walk", "love"}},
        {"Title.json", {"idle"}},
    };
    return m;
}

std::vector<fs::path> RigFiles() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(kRes / "Skeletons"))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    // Directory iteration has no fixed order. Sorting makes the rigs load, and failures appear, in
    // the same order each time.
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<const SkeletonData> Load(const fs::path& p) {
    std::string err;
    auto d = SkeletonData::LoadFile(p, err);
    // Reports a failure and still returns the null pointer, so a caller that can meet a broken
    // file has to check before using it.
    EXPECT_TRUE(d) << err;
    return d;
}

}  // namespace

TEST(Rigs, EveryRigLoadsAndItsArtExists) {
    auto files = RigFiles();
    ASSERT_FALSE(files.empty());
    std::set<std::string> seen;
    std::vector<std::shared_ptr<const SkeletonData>> held;  // so variants share their base
    for (const fs::path& f : files) {
        auto data = Load(f);
        // The failure is already reported. Going on lets one run show every broken rig, and the
        // file stays out of `seen`, so a required rig is then reported as missing too.
        if (!data) continue;
        held.push_back(data);
        // Image paths are relative to the resources root, not to the folder of the rig.
        for (const AttachmentData& a : data->attachments)
            EXPECT_TRUE(fs::exists(kRes / a.image)) << f << " uses missing art " << a.image;
        // Every attachment an animation switches to exists in some skin of that slot.
        for (const Animation& anim : data->animations)
            for (const AttachmentTimeline& tl : anim.attachmentTimelines)
                for (int name : tl.names) {
                    // A negative entry names no attachment, so there is nothing to find, and it
                    // could not be used as an index into attachmentNames below.
                    if (name < 0) continue;
                    bool found = false;
                    // The timeline gives only a name, not the skin being worn, so a match in one
                    // skin for the same slot is enough.
                    for (const SkinData& s : data->skins)
                        for (const auto& [id, index] : s.slots[size_t(tl.slot)]) found = found || id == name;
                    EXPECT_TRUE(found) << f << ": " << anim.name << " shows "
                                       << data->attachmentNames[size_t(name)] << " that no skin has";
                }
        // Kept relative to Skeletons, the form the keys of RequiredAnimations have. A file in a
        // subfolder keeps that part, as in Beats/L1_B01.json.
        seen.insert(fs::relative(f, kRes / "Skeletons").string());
    }
    for (const auto& [rig, anims] : RequiredAnimations()) {
        ASSERT_TRUE(seen.count(rig)) << "missing rig " << rig;
        // This rig is in `seen`, so it has loaded once already in the loop above.
        auto data = Load(kRes / "Skeletons" / rig);
        for (const std::string& a : anims) EXPECT_TRUE(data->FindAnimation(a)) << rig << " lacks " << a;
    }
}

namespace {

// World positions of the dancer's bones at `t` seconds into `anim`.
std::vector<Affine2> PoseAt(const std::shared_ptr<const SkeletonData>& data, const std::string& anim, float t) {
    // Skeleton and state are new for each call, so nothing of an earlier pose remains and the
    // result depends only on the animation and `t`.
    Skeleton sk(data);
    AnimationState st(data);
    // Puts the track straight at `t` instead of playing up to it. Apply must follow, and then
    // UpdateWorldTransform, because the world transforms read below are worked out from the pose
    // that Apply sets.
    st.SetAnimation(0, anim, true)->SetTrackTime(t);
    st.Apply(sk);
    sk.UpdateWorldTransform();
    std::vector<Affine2> out;
    for (const auto& b : sk.Bones()) out.push_back(b.world);
    return out;
}

// Looks at tx and ty only, so transforms that differ just in their other members count as no
// distance apart.
float Distance(const Affine2& a, const Affine2& b) { return std::hypot(a.tx - b.tx, a.ty - b.ty); }

}  // namespace

TEST(Rigs, DancerHasEveryBeatSkinAndEveryBeatAsset) {
    auto dancer = Load(kRes / "Skeletons/Dancer.json");
    ASSERT_TRUE(dancer);
    EXPECT_EQ(dancer->defaultSkin, "default");
    // Indices found in the base rig and used below on poses of the beat assets. This relies on
    // those assets keeping the same bone order.
    const int footL = dancer->FindBone("footL"), footR = dancer->FindBone("footR");
    for (int level = 1; level <= 8; ++level)
        for (int family = 0; family < 4; ++family) {
            std::vector<std::shared_ptr<const SkeletonData>> beats;
            // Three beats to a family, numbered from 1 to 12 across the four: family 2 covers
            // beats 7, 8 and 9, and at level 3 the first of them is L3_B07.
            for (int beat = family * 3 + 1; beat <= family * 3 + 3; ++beat) {
                char name[16];
                std::snprintf(name, sizeof name, "L%d_B%02d", level, beat);
                EXPECT_TRUE(dancer->FindSkin(name)) << name;
                // The beat's own asset starts on its skin and calls its own dance "dance".
                auto beatData = Load(kRes / "Skeletons/Beats" / (std::string(name) + ".json"));
                // Load has reported the failure. The remaining beats are still checked, and the
                // comparison at the end runs over those that did load.
                if (!beatData) continue;
                beats.push_back(beatData);
                EXPECT_EQ(beatData->defaultSkin, name);
                const Animation* dance = beatData->FindAnimation("dance");
                ASSERT_TRUE(dance) << name;
                EXPECT_FLOAT_EQ(dance->Duration(), 4.0f) << name << ": a dance loops with its 4 s track";
                for (const char* a : {"idle-1", "muted"}) EXPECT_TRUE(beatData->FindAnimation(a)) << name;
                // The feet leave the ground during the loop.
                float lift = 0;
                // The pose at the start of the loop is the reference. The lift is the largest
                // distance either foot gets from it in samples 0.05 s apart, so one clear step by
                // one foot is enough.
                const auto rest = PoseAt(beatData, "dance", 0);
                for (float t = 0; t < 4.0f; t += 0.05f) {
                    const auto pose = PoseAt(beatData, "dance", t);
                    lift = std::max({lift, Distance(pose[size_t(footL)], rest[size_t(footL)]),
                                     Distance(pose[size_t(footR)], rest[size_t(footR)])});
                }
                EXPECT_GT(lift, 0.03f) << name << ": the feet never move";
            }
            // The three beats of a family dance differently: some bone parts somewhere in the loop.
            for (size_t i = 0; i + 1 < beats.size(); ++i) {
                // Compares neighbours only, the first beat with the second and the second with the
                // third. Bones are paired by index, and a single bone more than 0.1 apart at a
                // single moment is enough to pass.
                float apart = 0;
                for (float t = 0; t < 4.0f; t += 0.05f) {
                    const auto a = PoseAt(beats[i], "dance", t), b = PoseAt(beats[i + 1], "dance", t);
                    for (size_t k = 0; k < a.size(); ++k) apart = std::max(apart, Distance(a[k], b[k]));
                }
                EXPECT_GT(apart, 0.1f) << "level " << level << " family " << kDances[size_t(family)] << " beats "
                                        << i + 1 << " and " << i + 2 << " move alike";
            }
        }
}

// A dancer set to a music track's time must be on the beat: every dance loops in 4 s or a
// divisor of it, and the pose at t and t + 4 s is the same.
TEST(Rigs, DancesLoopInFourSecondsOrADivisor) {
    auto dancer = Load(kRes / "Skeletons/Dancer.json");
    ASSERT_TRUE(dancer);
    for (const std::string& name : kDances) {
        const Animation* anim = dancer->FindAnimation(name);
        ASSERT_TRUE(anim) << name;
        // How often the dance fits into 4 s. A length of 2 s gives 2, while 3 s gives 1.33, which
        // is 0.33 from the nearest whole number and fails.
        float passes = 4.0f / anim->Duration();
        EXPECT_NEAR(passes, std::round(passes), 1e-5) << name << " lasts " << anim->Duration();
        // Stricter than the line above: 0.5 s divides 4 s too but is not accepted. The exact
        // comparison works because 4, 2 and 1 have no rounding in a float.
        EXPECT_TRUE(anim->Duration() == 4.0f || anim->Duration() == 2.0f || anim->Duration() == 1.0f) << name;

        // Two skeletons with a state each, so the poses at two times can stand side by side. Both
        // tracks are set to loop, since t + 4 lies beyond the end of every dance.
        Skeleton a(dancer), b(dancer);
        AnimationState sa(dancer), sb(dancer);
        TrackEntry* ea = sa.SetAnimation(0, name, true);
        TrackEntry* eb = sb.SetAnimation(0, name, true);
        // 0.125 is exact in binary, so neither `t` nor t + 4 picks up rounding over the 32
        // samples, and a difference between the poses comes from the animation.
        for (float t = 0; t < 4.0f; t += 0.125f) {
            ea->SetTrackTime(t);
            eb->SetTrackTime(t + 4.0f);
            sa.Apply(a);
            sb.Apply(b);
            a.UpdateWorldTransform();
            b.UpdateWorldTransform();
            for (size_t i = 0; i < a.Bones().size(); ++i) {
                const Affine2 &wa = a.Bones()[i].world, &wb = b.Bones()[i].world;
                EXPECT_NEAR(wa.tx, wb.tx, 1e-3) << name << " t=" << t << " bone " << dancer->bones[i].name;
                EXPECT_NEAR(wa.ty, wb.ty, 1e-3) << name << " t=" << t << " bone " << dancer->bones[i].name;
                EXPECT_NEAR(wa.a, wb.a, 1e-3) << name << " t=" << t << " bone " << dancer->bones[i].name;
                EXPECT_NEAR(wa.b, wb.b, 1e-3) << name << " t=" << t << " bone " << dancer->bones[i].name;
            }
            for (size_t i = 0; i < a.Slots().size(); ++i)
                EXPECT_EQ(a.Slots()[i].attachment, b.Slots()[i].attachment) << name << " t=" << t;
        }
        // The seam: the last instant of a pass matches the first of the next.
        ea->SetTrackTime(anim->Duration() - 1e-4f);
        // The start of the next pass is reached as time 0 on the second track, while the first
        // track stops 0.0001 s short of its end.
        eb->SetTrackTime(0);
        sa.Apply(a);
        sb.Apply(b);
        a.UpdateWorldTransform();
        b.UpdateWorldTransform();
        for (size_t i = 0; i < a.Bones().size(); ++i) {
            // Twice the tolerance used above, because these two poses are a moment apart and the
            // bones may move a little in between.
            EXPECT_NEAR(a.Bones()[i].world.tx, b.Bones()[i].world.tx, 2e-3) << name << " seam " << dancer->bones[i].name;
            EXPECT_NEAR(a.Bones()[i].world.ty, b.Bones()[i].world.ty, 2e-3) << name << " seam " << dancer->bones[i].name;
        }
        // Its beats are marked, one event every half second.
        EXPECT_FLOAT_EQ(GetAnimationEventTime(*dancer, name, "beat"), 0.0f);
        // Must hold before the only timeline is read by index below, so it ends the test instead
        // of just reporting.
        ASSERT_EQ(anim->eventTimelines.size(), 1u);
        // A dance of 4 s needs 8 events, one of 2 s needs 4 and one of 1 s needs 2. With the first
        // at 0 the last falls half a second before the end; another at the very end would double
        // the first beat of the next pass.
        EXPECT_EQ(anim->eventTimelines[0].events.size(), size_t(std::lround(anim->Duration() / 0.5f))) << name;
    }
}
