// Exporting from My mixes: the renderer runs beside the game with its progress read back; a
// finished export lands in the music or videos folder, a cancelled one leaves nothing behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "../support/SmallDisk.h"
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
    ASSERT_TRUE(e.Start((dir / "groove.mix.json").string(), "First groove", MixExport::Format::Wav, VideoShape::Portrait, &error)) << error;
    EXPECT_EQ(e.OutPath(), (dir / "Music" / "First groove.wav").string());
    ASSERT_TRUE(WaitFor([&] { return e.Finished(); }));
    EXPECT_TRUE(e.Succeeded()) << e.Error();
    EXPECT_DOUBLE_EQ(e.Progress(), 1.0);
    EXPECT_EQ(ReadWav(e.OutPath()).size(), 4u * 176400 * 2);
    // A second export of the same mix does not overwrite the first.
    MixExport again;
    ASSERT_TRUE(again.Start((dir / "groove.mix.json").string(), "First groove", MixExport::Format::Wav, VideoShape::Portrait, &error));
    EXPECT_EQ(again.OutPath(), (dir / "Music" / "First groove 2.wav").string());
    again.Cancel();
}

TEST_F(Export, CancellingAVideoExportMidwayLeavesNoFile) {
    MixExport e;
    std::string error;
    ASSERT_TRUE(e.Start((dir / "groove.mix.json").string(), "First groove", MixExport::Format::Mp4, VideoShape::Portrait, &error)) << error;
    EXPECT_EQ(fs::path(e.OutPath()).parent_path(), dir / "Videos");
    ASSERT_TRUE(WaitFor([&] { return e.Progress() >= 0.2 || e.Finished(); }));
    ASSERT_FALSE(e.Finished()) << "the export ended before it could be cancelled";
    EXPECT_TRUE(fs::exists(e.OutPath() + ".part")) << "it was writing";
    e.Cancel();
    EXPECT_FALSE(fs::exists(e.OutPath()));
    EXPECT_TRUE(fs::is_empty(dir / "Videos")) << "nothing is left behind";
}

// Exports that do not fit: a full disk, and a file size limit one byte short of the file. The OGG
// encoder writes its last page only as the file is closed, so there the close is what fails; MP3
// and M4A write their headers again at the end.
TEST_F(Export, AnExportThatDoesNotFitFailsAndLeavesNothing) {
    for (MixExport::Format format : {MixExport::Format::Wav, MixExport::Format::Ogg, MixExport::Format::Mp3, MixExport::Format::M4a}) {
        const std::string ext = engine::MediaEncoder::Extension(format);
        std::string error;
        MixExport sized;
        ASSERT_TRUE(sized.Start((dir / "groove.mix.json").string(), "sized", format, VideoShape::Portrait, &error)) << error;
        ASSERT_TRUE(WaitFor([&] { return sized.Finished(); }));
        ASSERT_TRUE(sized.Succeeded()) << sized.Error();
        const uintmax_t size = fs::file_size(sized.OutPath());

        SmallDisk disk((dir / ("Full" + ext)).string(), 4 * 1024 * 1024);
        if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
        setenv("XDG_MUSIC_DIR", disk.Path().c_str(), 1);
        auto expectFailure = [&](const char* how, auto limit) {
            MixExport e;
            limit(true);
            const bool started = e.Start((dir / "groove.mix.json").string(), "First groove", format, VideoShape::Portrait, &error);
            limit(false);
            ASSERT_TRUE(started) << error;
            ASSERT_TRUE(WaitFor([&] { return e.Finished(); }));
            EXPECT_FALSE(e.Succeeded()) << ext << ", " << how;
            EXPECT_FALSE(e.Error().empty()) << ext << ", " << how;
            for (auto& entry : fs::directory_iterator(disk.Path()))
                EXPECT_EQ(entry.path().filename(), ".filler") << ext << ", " << how << ": left behind";
        };

        // Room for the whole pages of the file but its last.
        struct statvfs st {};
        ASSERT_EQ(statvfs(disk.Path().c_str(), &st), 0);
        const uintmax_t page = st.f_bsize, room = (size - 1) / page * page;
        std::ofstream(disk.Path() + "/.filler", std::ios::binary) << std::string(st.f_bavail * page - room, '\0');
        expectFailure("disk full", [](bool) {});
        fs::remove(disk.Path() + "/.filler");

        // Every byte but the last (the limit passes on to the exporting process).
        expectFailure("one byte short", [&](bool on) {
            static rlimit saved;
            if (on) {
                getrlimit(RLIMIT_FSIZE, &saved);
                rlimit shorter = saved;
                shorter.rlim_cur = size - 1;
                signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
                setrlimit(RLIMIT_FSIZE, &shorter);
            } else {
                setrlimit(RLIMIT_FSIZE, &saved);
                signal(SIGXFSZ, SIG_DFL);
            }
        });
        setenv("XDG_MUSIC_DIR", (dir / "Music").c_str(), 1);
    }
}

// The partial file of an export whose game was killed goes at the next start; a partial file the
// game did not begin (another program's download) stays.
TEST_F(Export, AtTheStartPartialFilesOfUnfinishedExportsAreRemoved) {
    MixExport e;
    std::string error;
    ASSERT_TRUE(e.Start((dir / "groove.mix.json").string(), "First groove", MixExport::Format::Mp4, VideoShape::Portrait, &error))
        << error;
    ASSERT_TRUE(WaitFor([&] { return fs::exists(e.OutPath() + ".part") || e.Finished(); }));
    const std::string part = e.OutPath() + ".part";
    e.Cancel();
    std::ofstream(part) << "left by a killed game";
    const fs::path foreign = dir / "Videos" / "song.mp4.part";
    std::ofstream(foreign) << "someone else's download";
    MixExport::RemoveStaleParts();
    EXPECT_FALSE(fs::exists(part));
    EXPECT_TRUE(fs::exists(foreign));
    MixExport::RemoveStaleParts();  // nothing left to do
    EXPECT_TRUE(fs::exists(foreign));
}

TEST_F(Export, ABrokenMixFailsWithTheRenderersMessage) {
    Write(dir / "broken.mix.json", "{\"format\":\"looproom-mix\",\"version\":9}");
    MixExport e;
    std::string error;
    ASSERT_TRUE(e.Start((dir / "broken.mix.json").string(), "broken", MixExport::Format::Ogg, VideoShape::Portrait, &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return e.Finished(); }));
    EXPECT_FALSE(e.Succeeded());
    EXPECT_NE(e.Error().find("version 9 is not supported"), std::string::npos) << e.Error();
    EXPECT_TRUE(fs::is_empty(dir / "Music"));
}

}  // namespace
