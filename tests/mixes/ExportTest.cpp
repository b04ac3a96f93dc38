// Exporting from My mixes: the renderer runs beside the game with its progress read back; a
// finished export lands in the music or videos folder, a cancelled one leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "MixTestSupport.h"
#include "mixes/MixExport.h"
#include "platform/device/Device.h"

using namespace mixes_test;

namespace {

// Runs MixExport with the real looproom binary and checks what ends up on disk. SetUp points the
// data path and the XDG music and videos folders into the test's own folder and writes a four-loop
// mix there. Each test then starts an export, polls it through WaitFor and looks at the outcome
// and the folder. The base SetUp has to run first, because it sets dir and empties it.
class Export : public BinaryTest {
protected:
    void SetUp() override {
        BinaryTest::SetUp();
        MixExport::binary = LOOPROOM_BINARY;
        engine::Device::SetDataPath((dir / "data").string());
        fs::create_directories(dir / "Music");
        fs::create_directories(dir / "Videos");
        setenv("XDG_MUSIC_DIR", (dir / "Music").c_str(), 1);
        setenv("XDG_VIDEOS_DIR", (dir / "Videos").c_str(), 1);
        Write(dir / "groove.mix.json", kFourLoops);
    }
    // The environment belongs to the whole process, so without this later tests would still see
    // this test's folders.
    void TearDown() override {
        unsetenv("XDG_MUSIC_DIR");
        unsetenv("XDG_VIDEOS_DIR");
    }
    // The predicate is tested before the clock, so a condition that already holds succeeds even
    // with a timeout of 0. On timeout the result is false, which the callers assert on.
    template <class Pred> bool WaitFor(Pred pred, double seconds = 120) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

TEST_F(Export, AFinishedExportLandsInTheMusicFolderWithItsProgressShown) {
    MixExport e;
    std::string error;
    ASSERT_TRUE(e.Start((dir / "groove.mix.json").string(), "First groove", MixExport::Format::Wav, &error)) << error;
    EXPECT_EQ(e.OutPath(), (dir / "Music" / "First groove.wav").string());
    ASSERT_TRUE(WaitFor([&] { return e.Finished(); }));
    EXPECT_TRUE(e.Succeeded()) << e.Error();
    EXPECT_DOUBLE_EQ(e.Progress(), 1.0);
    // Four loops of 176400 positions with two samples each make 1411200 values.
    EXPECT_EQ(ReadWav(e.OutPath()).size(), 4u * 176400 * 2);
    // A second export of the same mix does not overwrite the first.
    MixExport again;
    ASSERT_TRUE(again.Start((dir / "groove.mix.json").string(), "First groove", MixExport::Format::Wav, &error));
    EXPECT_EQ(again.OutPath(), (dir / "Music" / "First groove 2.wav").string());
    again.Cancel();
}

TEST_F(Export, CancellingAVideoExportMidwayLeavesNoFile) {
    MixExport e;
    std::string error;
    ASSERT_TRUE(e.Start((dir / "groove.mix.json").string(), "First groove", MixExport::Format::Mp4, &error)) << error;
    EXPECT_EQ(fs::path(e.OutPath()).parent_path(), dir / "Videos");
    // Finished is the way out for an export that fails or ends early; otherwise the wait would run
    // to its timeout.
    ASSERT_TRUE(WaitFor([&] { return e.Progress() >= 0.2 || e.Finished(); }));
    ASSERT_FALSE(e.Finished()) << "the export ended before it could be cancelled";
    EXPECT_TRUE(fs::exists(e.OutPath() + ".part")) << "it was writing";
    e.Cancel();
    EXPECT_FALSE(fs::exists(e.OutPath()));
    EXPECT_TRUE(fs::is_empty(dir / "Videos")) << "nothing is left behind";
}

TEST_F(Export, ABrokenMixFailsWithTheRenderersMessage) {
    Write(dir / "broken.mix.json", "{\"format\":\"looproom-mix\",\"version\":9}");
    MixExport e;
    std::string error;
    // Start accepts this mix; the refusal arrives later, through Finished and Error.
    ASSERT_TRUE(e.Start((dir / "broken.mix.json").string(), "broken", MixExport::Format::Ogg, &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return e.Finished(); }));
    EXPECT_FALSE(e.Succeeded());
    EXPECT_NE(e.Error().find("version 9 is not supported"), std::string::npos) << e.Error();
    EXPECT_TRUE(fs::is_empty(dir / "Music"));
}

}  // namespace
