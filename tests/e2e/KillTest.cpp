// The game killed at random moments of a session that unlocks a room item by video and switches
// sound and vibration over and over, with the built binary. The session dumps what it shows
// after each change: whatever the last complete dump before the kill showed (or the one change
// after it, if the kill came between the write and the dump) is what is stored, and what a
// restart on the same data folder shows. LOOPROOM_KILL_SEED repeats one run's kill moments.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/Prefs.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const std::string kList = "Main/Canvas/ListLevel/Container";
const std::string kSound = kList + "/Top/SettingGroup/Sound";
const std::string kVibration = kList + "/Top/SettingGroup/Vibration";
const std::string kPages = "Main/RoomPopup/UI/Panel/Room1Tab/Pages/";
constexpr int kToggles = 24;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What the player can see of the stored settings and progress.
struct Shown {
    bool sound = true, vibration = true;
    std::vector<int> placed;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    out << "{sound " << s.sound << ", vibration " << s.vibration << ", placed";
    for (int id : s.placed) out << " " << id;
    return out << "}";
}

// A dump by object path; none when the file is missing or was cut short by the kill.
std::optional<Json> LoadDump(const fs::path& file) {
    Json j = Json::parse(Slurp(file), nullptr, false);
    if (j.is_discarded() || !j.contains("objects")) return std::nullopt;
    return j;
}

const Json* Fields(const Json& dump, const std::string& path, const std::string& type) {
    for (auto& o : dump["objects"])
        if (o["path"] == path)
            for (auto& c : o["components"])
                if (c["type"] == type) return &c["fields"];
    return nullptr;
}

Shown ShownIn(const Json& dump) {
    Shown s;
    const Json* sound = Fields(dump, kSound, "Image");
    const Json* vibration = Fields(dump, kVibration, "Image");
    const Json* room = Fields(dump, "Main/RoomPopup", "RoomPopup");
    EXPECT_TRUE(sound && vibration && room);
    if (sound) s.sound = (*sound)["sprite"].get<std::string>().find("_On") != std::string::npos;
    if (vibration) s.vibration = (*vibration)["sprite"].get<std::string>().find("_On") != std::string::npos;
    if (room) s.placed = (*room)["ListRoomActives"].get<std::vector<int>>();
    return s;
}

Shown Stored(const fs::path& data) {
    Shown s;
    EXPECT_TRUE(engine::Prefs::Open((data / "prefs.sqlite").string()));
    s.sound = engine::Prefs::Get().GetBool("SoundKey", true);
    s.vibration = engine::Prefs::Get().GetBool("VibrationKey", true);
    s.placed = engine::Prefs::Get().GetIntArray("CurrentRoomDataKey");
    engine::Prefs::Close();
    return s;
}

class KillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of each test's own: ctest runs the kill tests side by side.
        dir = fs::path(LOOPROOM_TEST_TMP) / "e2e" / "KillTest" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // Starts the game headless on `data` with `script` (and `extra` arguments); the child's id.
    pid_t Start(const fs::path& run, const fs::path& data, const std::string& script,
                const std::vector<std::string>& extra = {}) {
        fs::create_directories(run);
        std::ofstream(run / "script.txt") << script;
        std::vector<std::string> args = {LOOPROOM_BINARY, "--headless", "--seed", "7", "--data-dir", data.string(),
                                         "--script", "script.txt", "--log", "log.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(run.c_str()) != 0) _exit(126);
            const int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execv(LOOPROOM_BINARY, argv.data());
            _exit(127);
        }
        return pid;
    }
    int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    fs::path dir;
};

TEST_F(KillTest, EveryChangeShownBeforeAKillIsStoredAndShownAfterTheRestart) {
    // A locked video cell of the room screen, as the first start shows it.
    ASSERT_EQ(Wait(Start(dir / "probe", dir / "probe_data", "at 7.7 dump room.json\nat 7.8 quit\n")), 0)
        << Slurp(dir / "probe" / "log.txt");
    const auto probe = LoadDump(dir / "probe" / "room.json");
    ASSERT_TRUE(probe);
    std::string cell, close;
    for (auto& o : (*probe)["objects"]) {
        const std::string path = o["path"];
        for (auto& c : o["components"]) {
            if (c["type"] == "RoomCellView" && cell.empty() && path.rfind(kPages, 0) == 0 && o["activeInHierarchy"] &&
                c["fields"]["UnlockType"] == "Video") {
                for (auto& lock : (*probe)["objects"])
                    if (lock["path"] == path + "/Lock" && lock["activeInHierarchy"]) cell = path;
            }
            if ((c["type"] == "BaseButton" || c["type"] == "InstantButton" || c["type"] == "Button") && o["activeInHierarchy"] &&
                c["fields"].dump().find("OnClickClose") != std::string::npos)
                close = path;
        }
    }
    ASSERT_FALSE(cell.empty()) << "no locked video cell on the room screen";
    ASSERT_FALSE(close.empty()) << "no close button on the room screen";

    // The session: unlock the cell's item by video, open the settings, and switch sound and
    // vibration by turns, dumping what is shown after each change.
    std::ostringstream script;
    script << "at 8 tap-object \"" << cell << "\"\nat 8.6 ad watch\nat 10 dump d00.json\n"
           << "at 10.5 tap-object \"" << close << "\"\nat 12.5 tap-object " << kList << "/Top/Settings\n";
    for (int i = 0; i < kToggles; ++i) {
        const double t = 13.5 + 0.5 * i;
        char name[16];
        std::snprintf(name, sizeof name, "d%02d.json", i + 1);
        script << "at " << t << " tap-object " << (i % 2 ? kVibration : kSound) << "\nat " << t + 0.3 << " dump "
               << name << "\n";
    }
    script << "at " << 13.5 + 0.5 * kToggles << " quit\n";

    // A run to the end gives what each dump shows and how long a session takes.
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(Wait(Start(dir / "reference", dir / "reference_data", script.str())), 0)
        << Slurp(dir / "reference" / "log.txt");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    std::vector<Shown> reference;
    for (int i = 0; i <= kToggles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "d%02d.json", i);
        auto dump = LoadDump(dir / "reference" / name);
        ASSERT_TRUE(dump) << name;
        reference.push_back(ShownIn(*dump));
    }
    ASSERT_EQ(reference.back(), Stored(dir / "reference_data"));
    ASSERT_NE(reference[0], reference[1]) << "the session changes something at each step";

    const char* fixed = std::getenv("LOOPROOM_KILL_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("LOOPROOM_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(0.3 * seconds, seconds);
    for (int kill = 0; kill < 5; ++kill) {
        const std::string name = "kill" + std::to_string(kill);
        const fs::path data = dir / (name + "_data");
        const double at = moment(random);
        SCOPED_TRACE(name + " after " + std::to_string(at) + " s of a " + std::to_string(seconds) + " s session");
        const pid_t pid = Start(dir / name, data, script.str());
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        ::kill(pid, SIGKILL);
        Wait(pid);

        int last = -1;  // the last dump written whole
        for (int i = 0; i <= kToggles; ++i) {
            char file[16];
            std::snprintf(file, sizeof file, "d%02d.json", i);
            auto dump = LoadDump(dir / name / file);
            if (!dump) break;
            EXPECT_EQ(ShownIn(*dump), reference[i]) << file << ": the session runs as the reference did";
            last = i;
        }
        const Shown stored = Stored(data);
        if (last >= 0) {
            const bool sameAsShown = stored == reference[last];
            const bool oneChangeLater = last < kToggles && stored == reference[last + 1];
            EXPECT_TRUE(sameAsShown || oneChangeLater)
                << "stored " << stored << " but the last dump (d" << last << ") showed " << reference[last];
        }

        const fs::path again = dir / (name + "_restart");
        ASSERT_EQ(Wait(Start(again, data, "at 7.7 dump room.json\nat 7.8 quit\n")), 0) << Slurp(again / "log.txt");
        const std::string log = Slurp(again / "log.txt");
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        auto restart = LoadDump(again / "room.json");
        ASSERT_TRUE(restart);
        if (last >= 0) {
            EXPECT_EQ(log.find("First Room Setup"), std::string::npos) << "the rooms were set up before the kill";
            EXPECT_EQ(ShownIn(*restart), stored) << "the restart shows what is stored";
        }
    }
}

// The ids of the running exporters of this data folder's mixes (looproom --render-mix).
std::vector<pid_t> Exporters(const fs::path& mixes) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = Slurp(e.path() / "cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find("--render-mix") != std::string::npos && cmdline.find(mixes.string()) != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// My mixes killed while it renames a mix over and over, then while it exports the mix as a video:
// the mix is always there, once, whole, under one of its names; the exporter ends with the game
// instead of finishing the video on its own; the restart removes the partial file it left.
TEST_F(KillTest, AKilledRenameKeepsTheMixAndAKilledExportEndsWithTheGame) {
    const char* fixed = std::getenv("LOOPROOM_KILL_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("LOOPROOM_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string panel = "Main/Canvas/Mixes/MyMixes";
    std::ostringstream script;
    script << "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\nat 10.5 tap-object " << kList << "/MyMixes\n";
    for (int i = 0; i < 60; ++i) {
        const double t = 11 + 0.6 * i;
        script << "at " << t << " tap-object " << panel << "/Actions/Rename\nat " << t + 0.2 << " type \"Dusk " << i
               << "\"\nat " << t + 0.4 << " key return\n";
    }
    script << "at 47.5 tap-object " << panel << "/Actions/Mp4\nat 200 quit\n";

    for (const bool duringExport : {false, true}) {
        const std::string name = duringExport ? "export" : "rename";
        SCOPED_TRACE("killed during the " + name);
        const fs::path data = dir / (name + "_data"), videos = dir / (name + "_videos"), mixes = data / "mixes";
        fs::create_directories(mixes);
        fs::create_directories(videos);
        std::string loops;
        for (int i = 0; i < 16; ++i) loops += std::string(i ? "," : "") + R"({"slots": "1 2 3 - - -"})";
        std::ofstream(mixes / "Evening.mix.json") << R"({"format": "looproom-mix", "version": 1, "name": "Evening", "level": 1,)"
                                                      R"( "created": "2026-01-01T12:00:00Z", "countIn": [], "loops": [)" + loops + "]}";
        setenv("XDG_VIDEOS_DIR", videos.c_str(), 1);
        const pid_t pid = Start(dir / (name + "_run"), data, script.str());
        unsetenv("XDG_VIDEOS_DIR");
        bool writing = false;
        for (int i = 0; i < 600 && !writing; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const auto& e : fs::directory_iterator(videos))
                if (e.path().extension() == ".part") writing = true;
            // Killed at a random moment of the renames, or once the video is being written.
            if (!duringExport && i * 0.05 > std::uniform_real_distribution<double>(0.3, 2.5)(random)) break;
        }
        if (duringExport) std::this_thread::sleep_for(std::chrono::duration<double>(std::uniform_real_distribution<double>(0, 2)(random)));
        ::kill(pid, SIGKILL);
        Wait(pid);
        if (duringExport) ASSERT_TRUE(writing) << "the export never began: " << Slurp(dir / (name + "_run") / "log.txt");

        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = Exporters(mixes).empty();
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        for (pid_t left : Exporters(mixes)) ::kill(left, SIGKILL);
        EXPECT_TRUE(ended) << "the exporter outlived the game";
        for (const auto& e : fs::directory_iterator(videos))
            EXPECT_EQ(e.path().extension(), ".part") << e.path() << ": an export finished without its game";

        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(mixes))
            if (e.path().string().ends_with(".mix.json")) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u) << "one mix, under one name";
        const Json mix = Json::parse(Slurp(kept[0]), nullptr, false);
        ASSERT_FALSE(mix.is_discarded()) << kept[0] << " is whole";
        EXPECT_EQ(mix["loops"].size(), 16u);

        const fs::path again = dir / (name + "_restart");
        setenv("XDG_VIDEOS_DIR", videos.c_str(), 1);
        ASSERT_EQ(Wait(Start(again, data, "at 7.8 quit\n")), 0) << Slurp(again / "log.txt");
        unsetenv("XDG_VIDEOS_DIR");
        EXPECT_TRUE(fs::is_empty(videos)) << "the restart removes what the killed export left";
    }
}

// The mixes of a folder: file name -> its loops, null for a file that does not parse.
std::map<std::string, Json> MixesIn(const fs::path& mixes) {
    std::map<std::string, Json> found;
    for (const auto& e : fs::directory_iterator(mixes)) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with(".mix.json")) continue;
        const Json mix = Json::parse(Slurp(e.path()), nullptr, false);
        found[name] = mix.is_discarded() || !mix.contains("loops") ? Json() : mix["loops"];
    }
    return found;
}

// A level played with the recorder pressed every four seconds saves a mix every other loop. The
// game is killed while it writes one of them (the moment its file is made, or up to 3 ms later):
// every mix saved before is there whole, the one being written is there whole or not at all, and
// the restart lists exactly these.
TEST_F(KillTest, AKilledSaveKeepsEveryMixWholeOrNotAtAll) {
    constexpr int kSaves = 6;  // one page of My mixes
    const std::string level = "Main/Canvas/LevelRoot/Level_1";
    std::ostringstream script;
    script << "at 1 drag-object " << level << "/Tray/Beat01 " << level << "/Stage/Slot01 0.4\n";
    for (int i = 0; i < 2 * kSaves; ++i) script << "at " << 2 + 4 * i << " tap-object Main/Canvas/GamePlay/Top/Record\n";
    script << "at " << 2 + 8 * kSaves + 2 << " quit\n";
    const std::vector<std::string> onLevel = {"--level", "1"};

    ASSERT_EQ(Wait(Start(dir / "reference", dir / "reference_data", script.str(), onLevel)), 0)
        << Slurp(dir / "reference" / "log.txt");
    const std::map<std::string, Json> reference = MixesIn(dir / "reference_data" / "mixes");
    ASSERT_EQ(reference.size(), static_cast<size_t>(kSaves)) << Slurp(dir / "reference" / "log.txt");
    auto nth = [](int n) { return "Level 1 mix " + std::to_string(n) + ".mix.json"; };

    const char* fixed = std::getenv("LOOPROOM_KILL_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("LOOPROOM_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    int cutShort = 0;
    constexpr int kKills = 6;
    for (int kill = 0; kill < kKills; ++kill) {
        const int target = std::uniform_int_distribution<int>(1, kSaves)(random);
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random));
        const std::string name = "save" + std::to_string(kill);
        SCOPED_TRACE(name + ": killed " + std::to_string(delay.count()) + " us into the save of " + nth(target));
        const fs::path data = dir / (name + "_data"), mixes = data / "mixes";
        fs::create_directories(mixes);
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, mixes.c_str(), IN_CREATE), 0);
        const pid_t pid = Start(dir / name, data, script.str(), onLevel);
        int made = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (made < target && std::chrono::steady_clock::now() < deadline) {
            pollfd p{watch, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            alignas(inotify_event) char events[4096];
            const ssize_t got = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got && made < target;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                // The mix's file or a file beside it that becomes it.
                if (e->len && std::string(e->name).rfind(nth(target), 0) == 0) made = target;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        close(watch);
        if (made == target) std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        Wait(pid);
        ASSERT_EQ(made, target) << "the save never began: " << Slurp(dir / name / "log.txt");

        // Saved in order, so what is kept is the first few, each whole: at least those before the
        // target (the kill may come a few saves late on a busy machine).
        const std::map<std::string, Json> kept = MixesIn(mixes);
        for (int n = 1; n <= static_cast<int>(kept.size()); ++n) {
            ASSERT_TRUE(kept.count(nth(n))) << nth(n) << " is missing while later mixes are there";
            EXPECT_EQ(kept.at(nth(n)), reference.at(nth(n))) << nth(n) << " is whole";
        }
        EXPECT_GE(static_cast<int>(kept.size()), target - 1) << "a mix saved before the kill is lost";
        for (const auto& e : fs::directory_iterator(mixes))
            if (e.path().filename().string().find(".tmp-") != std::string::npos) cutShort++;

        // The restart lists the mixes that are there, none as damaged.
        const fs::path again = dir / (name + "_restart");
        ASSERT_EQ(Wait(Start(again, data,
                             "at 8.5 tap-object Main/RoomPopup/UI/TopBar/Close\nat 10.5 tap-object " + kList +
                                 "/MyMixes\nat 12 dump mixes.json\nat 12.2 quit\n")),
                  0)
            << Slurp(again / "log.txt");
        const std::string log = Slurp(again / "log.txt");
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        auto listed = LoadDump(again / "mixes.json");
        ASSERT_TRUE(listed);
        std::vector<std::string> rows, files;
        for (auto& o : (*listed)["objects"]) {
            const std::string path = o["path"];
            if (path.rfind("Main/Canvas/Mixes/MyMixes/List/Row", 0) == 0 && path.ends_with("/Name") && o["activeInHierarchy"])
                if (const Json* text = Fields(*listed, path, "Text")) rows.push_back((*text)["text"].get<std::string>() + ".mix.json");
        }
        for (const auto& [file, loops] : kept) files.push_back(file);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, files) << "My mixes lists what is stored";
    }
    std::cout << cutShort << " of " << kKills << " kills came while a mix was being written\n";
}

}  // namespace
