// The game killed at random moments of a session that unlocks a room item by video and switches
// sound and vibration over and over, with the built binary. The session dumps what it shows
// after each change: whatever the last complete dump before the kill showed (or the one change
// after it, if the kill came between the write and the dump) is what is stored, and what a
// restart on the same data folder shows. LOOPROOM_KILL_SEED repeats one run's kill moments.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        dir = fs::path(LOOPROOM_TEST_TMP) / "e2e" / "KillTest";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // Starts the game headless on `data` with `script`; the child's id.
    pid_t Start(const fs::path& run, const fs::path& data, const std::string& script) {
        fs::create_directories(run);
        std::ofstream(run / "script.txt") << script;
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(run.c_str()) != 0) _exit(126);
            const int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string dataDir = data.string();
            execl(LOOPROOM_BINARY, LOOPROOM_BINARY, "--headless", "--seed", "7", "--data-dir", dataDir.c_str(),
                  "--script", "script.txt", "--log", "log.txt", static_cast<char*>(nullptr));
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

}  // namespace
