// No part of the game flashes more than three times a second, measured on every frame of a played
// level at 60 frames a second: the stage filled and its celebration (the lights pulse, the dancers
// jump, the banner), then a combo found and its scene, with motion as it is by default and reduced.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/FlashCheck.h"
#include "../support/GameRun.h"
#include "access/AccessSettings.h"
#include "platform/render/SvgRaster.h"
#include "platform/storage/Prefs.h"

namespace {

using namespace game_run;

// A dark screen with a square that turns light and back `hz` times a second, `share` of a field
// (a ninth of the screen) in area.
std::vector<std::vector<uint32_t>> Blinking(double hz, double share, int frames, uint32_t light = 0xFFFFFFFF) {
    const int w = 180, h = 320;
    const int side = static_cast<int>(std::sqrt(share * (w / 3) * (h / 3)));
    std::vector<std::vector<uint32_t>> out;
    for (int t = 0; t < frames; ++t) {
        std::vector<uint32_t> px(w * h, 0xFF202020);
        const bool on = std::fmod(t * hz / 60.0, 1.0) < 0.5;
        if (on)
            for (int y = 100; y < 100 + side; ++y)
                for (int x = 40; x < 40 + side; ++x) px[y * w + x] = light;
        out.push_back(std::move(px));
    }
    return out;
}

flash_check::Result MeasureImages(const std::vector<std::vector<uint32_t>>& images, int w, int h) {
    std::vector<flash_check::Frame> frames;
    for (const auto& i : images) frames.push_back({w, h, &i});
    return flash_check::Measure(frames);
}

TEST(FlashLimit, TheCheckFindsWhatFlashesTooOftenOverEnoughOfTheScreen) {
    const struct {
        const char* what;
        double hz, share;
        uint32_t light;
        bool passes;
    } cases[] = {
        {"2 flashes a second over a whole field", 2, 1.0, 0xFFFFFFFF, true},
        {"3 flashes a second over a whole field", 3, 1.0, 0xFFFFFFFF, true},
        {"5 flashes a second over a whole field", 5, 1.0, 0xFFFFFFFF, false},
        {"5 flashes a second over a third of a field", 5, 0.33, 0xFFFFFFFF, false},
        {"5 flashes a second over a tenth of a field", 5, 0.1, 0xFFFFFFFF, true},
        {"5 flashes a second, too faint to count", 5, 1.0, 0xFF303030, true},
    };
    for (const auto& c : cases) {
        const flash_check::Result r = MeasureImages(Blinking(c.hz, c.share, 120, c.light), 180, 320);
        EXPECT_EQ(r.Passes(), c.passes) << c.what << ": " << r.worstChanges << " changes in a second";
    }
}

TEST(FlashLimit, APlayedLevelNeverFlashesMoreThanThreeTimesASecond) {
    const fs::path dir = FreshTestDir("e2e");
    const std::string level = "Main/Canvas/LevelRoot/Level_1";
    auto beat = [&](int n) {
        char b[16];
        std::snprintf(b, sizeof b, "/Tray/Beat%02d", n);
        return level + b;
    };
    auto slot = [&](int n) {
        char b[16];
        std::snprintf(b, sizeof b, "/Stage/Slot%02d", n);
        return level + b;
    };
    // Beats 2, 7 and 11 are a combo; three more fill the stage.
    std::string script;
    const int beats[] = {2, 7, 11, 1, 3, 4};
    for (int i = 0; i < 6; ++i) {
        char at[32];
        std::snprintf(at, sizeof at, "at %.1f ", 1.2 + 0.7 * i);
        script += at + std::string("drag-object ") + beat(beats[i]) + " " + slot(i + 1) + " 0.3\n";
    }
    const int first = 60, last = 60 * 15;  // from 1 s to 15 s: the combo's scene plays from about 10 s
    for (int f = first; f < last; ++f) {
        char line[64];
        std::snprintf(line, sizeof line, "at %.5f screenshot f%04d.png\n", (f + 0.5) / 60, f);
        script += line;
    }
    script += "at 15.1 quit\n";

    // Reduced motion calms more still; the default is the one that must be measured.
    for (const bool reduced : {false, true}) {
        const std::string motion = reduced ? "reduced motion" : "default motion";
        const fs::path run = dir / (reduced ? "reduced" : "default"), data = run / "data";
        fs::create_directories(data);
        ASSERT_TRUE(engine::Prefs::Open((data / "prefs.sqlite").string()));
        engine::Prefs::Get().SetBool(AccessSettings::ReducedMotionKey, reduced);
        engine::Prefs::Close();
        ASSERT_EQ(RunScript(run, data, script, "--level 1 --size 270x480"), 0) << ReadFile(run / "log.txt");
        const std::string log = ReadFile(run / "log.txt");
        ASSERT_NE(log.find("Full stage celebrated"), std::string::npos) << motion << ": the celebration must be among the frames";
        ASSERT_NE(log.find("Combo found"), std::string::npos) << motion << ": and the combo's scene";

        std::vector<engine::RasterImage> shots(last - first);
        std::vector<flash_check::Frame> frames;
        for (int f = first; f < last; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "f%04d.png", f);
            engine::RasterImage& shot = shots[f - first];
            ASSERT_TRUE(engine::LoadImagePixels((run / name).string(), shot)) << name;
            fs::remove(run / name);
            frames.push_back({shot.width, shot.height, &shot.argb});
        }
        const flash_check::Result r = flash_check::Measure(frames);
        std::printf("%s: most opposing changes in one second over a quarter field: %d (from %.2f s, at %d,%d)\n",
                    motion.c_str(), r.worstChanges, (first + r.worstFrame) / 60.0, r.worstX, r.worstY);
        EXPECT_TRUE(r.Passes()) << motion << ": " << r.worstChanges << " opposing changes in the second from "
                                << (first + r.worstFrame) / 60.0 << " s, in the field at " << r.worstX << "," << r.worstY;
    }
}

}  // namespace
