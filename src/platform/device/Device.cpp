/*
 * Backs the static device services with function-local state: the random generator, a clock
 * record, a device record and the safe-area insets. Setters store overrides there; getters prefer
 * an override and otherwise fall back to environment variables, the system layer or a built-in
 * default. The clock and device records each have their own mutex, held while a field is read or
 * swapped, and hooks and clock providers are copied out and called after it is released.
 * ResetOverrides restores both records and the insets but leaves the random sequence where it
 * stands. The file helpers keep no state and report failure through their return values.
 */
#include "platform/device/Device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "platform/core/JsonDepth.h"
#include "platform/device/Log.h"
#include "platform/device/System.h"

namespace engine {
namespace fs = std::filesystem;

// ---------------------------------------------------------------- Random

namespace {

// The state must not be all zero, because the xors, shifts and rotations would then yield zero
// forever. Changing a constant or the order of steps changes the draws that every seed gives.
struct Xoshiro256 {
    uint64_t s[4];

    // Advances x through the reference, so repeated calls from one seed give different words. The
    // mixing is reversible, so distinct x give distinct results and at most one of the four state
    // words can be zero, even for seed 0.
    static uint64_t SplitMix(uint64_t& x) {
        uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void Seed(uint64_t seed) {
        for (auto& word : s) word = SplitMix(seed);
    }
    // k must lie in 1 to 63: with 0 the right shift would be by 64, which is undefined.
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        // Both the result and t take s[1] before the xors below overwrite it, so these two lines
        // must stay first.
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};

Xoshiro256& Generator() {
    static Xoshiro256 gen = [] {
        Xoshiro256 g{};
        g.Seed(0);  // unseeded runs are repeatable too; the host seeds from --seed
        return g;
    }();
    return gen;
}

}  // namespace

void Random::Seed(uint64_t seed) { Generator().Seed(seed); }

uint64_t Random::Next() { return Generator().Next(); }

// Keeps the top 24 bits, as many as a float holds exactly. The largest draw, 16777215 / 16777216,
// therefore stays below 1 instead of rounding up to it.
float Random::Value() { return static_cast<float>(Next() >> 40) * 0x1.0p-24f; }

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened before subtracting, since the full int range spans 4294967295, which an int cannot
    // hold.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Lemire's multiply-and-reject: no modulo bias.
    uint64_t x = Next();
    // The high 64 bits of the product are the pick and the low 64 decide rejection. With span 6, x
    // = 2^63 gives pick 3 and low 0, which is drawn again; x = 2^63 + 1 gives pick 3 and low 6,
    // which is kept.
    unsigned __int128 m = static_cast<unsigned __int128>(x) * span;
    uint64_t low = static_cast<uint64_t>(m);
    if (low < span) {
        // 0 - span wraps to 2^64 - span, so this is 2^64 mod span: 4 for span 6, and 0 for a power
        // of two, which rejects nothing. It is below span, so the outer test skips the division
        // for larger low values.
        const uint64_t threshold = (0 - span) % span;
        while (low < threshold) {
            x = Next();
            m = static_cast<unsigned __int128>(x) * span;
            low = static_cast<uint64_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<int64_t>(m >> 64));
}

float Random::Range(float min, float max) {
    // Dividing by 2^24 - 1 rather than 2^24 lets the largest draw give exactly 1, so max can be
    // reached.
    const float u = static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
    const float v = min + (max - min) * u;
    // Rounding in the line above may step just past an end. Ordering the bounds here also keeps
    // the clamp valid when min is greater than max.
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

// ---------------------------------------------------------------- WallClock

namespace {
struct ClockState {
    std::mutex mutex;
    std::function<WallClock::TimePoint()> provider;
    std::optional<std::chrono::seconds> offset;
};
ClockState& Clock() {
    static ClockState state;
    return state;
}
}  // namespace

WallClock::TimePoint WallClock::Now() {
    // Called on a copy after unlocking, so a provider may itself use WallClock without deadlocking
    // on the non-recursive mutex.
    std::function<TimePoint()> provider;
    {
        std::lock_guard lock(Clock().mutex);
        provider = Clock().provider;
    }
    return provider ? provider() : std::chrono::system_clock::now();
}

void WallClock::SetProvider(std::function<TimePoint()> provider) {
    std::lock_guard lock(Clock().mutex);
    Clock().provider = std::move(provider);
}

std::chrono::seconds WallClock::UtcOffset(TimePoint at) {
    {
        std::lock_guard lock(Clock().mutex);
        if (Clock().offset) return *Clock().offset;
    }
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    // A time whose year does not fit in tm counts as UTC. Otherwise tm_gmtoff includes daylight
    // saving in force at that instant, so the offset can differ between two values of `at`.
    if (!localtime_r(&t, &local)) return std::chrono::seconds(0);
    return std::chrono::seconds(local.tm_gmtoff);
}

void WallClock::SetUtcOffsetOverride(std::optional<std::chrono::seconds> offset) {
    std::lock_guard lock(Clock().mutex);
    Clock().offset = offset;
}

// ---------------------------------------------------------------- Device

namespace {
struct DeviceState {
    std::mutex mutex;
    std::optional<std::string> dataPath;
    std::optional<std::string> resourcesRoot;
    std::optional<bool> reachabilityOverride;
    std::function<void(const std::string&)> urlHook;
    // Never null: SetVibration and ResetOverrides put a DesktopVibration here when there is
    // nothing else, so Vibration can dereference it unchecked.
    std::unique_ptr<IVibration> vibration = std::make_unique<DesktopVibration>();
};
DeviceState& DeviceData() {
    static DeviceState* state = new DeviceState();  // outlives static destructors that may ask for it
    return *state;
}

// Tries XDG_DATA_HOME, then HOME, then the temporary folder. A variable set to an empty string
// counts as unset.
std::string DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "looproom").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".local" / "share" / "looproom").string();
    return (fs::temp_directory_path() / "looproom").string();
}
}  // namespace

std::string Device::DataPath() {
    std::string path;
    {
        std::lock_guard lock(DeviceData().mutex);
        path = DeviceData().dataPath.value_or(DefaultDataPath());
    }
    std::error_code ec;
    // A folder that already exists is no error. When creation fails the path is still returned, so
    // callers find out when they use it.
    fs::create_directories(path, ec);
    if (ec) Log::Error("Cannot create data folder {}: {}", path, ec.message());
    return path;
}

void Device::SetDataPath(const std::string& path) {
    std::lock_guard lock(DeviceData().mutex);
    DeviceData().dataPath = path;
}

std::string Device::ResourcesRoot() {
    std::lock_guard lock(DeviceData().mutex);
    return DeviceData().resourcesRoot.value_or(LOOPROOM_RESOURCES_DIR);
}

void Device::SetResourcesRoot(const std::string& path) {
    std::lock_guard lock(DeviceData().mutex);
    DeviceData().resourcesRoot = path;
}

NetworkReachability Device::GetReachability() {
    std::optional<bool> forced;
    {
        std::lock_guard lock(DeviceData().mutex);
        forced = DeviceData().reachabilityOverride;
    }
    if (forced) return *forced ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    return system::NetworkUp() ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

namespace {
// Has no lock of its own, so reads and writes must stay on one thread.
SafeAreaInsets& SafeAreaStore() {
    static SafeAreaInsets insets;
    return insets;
}
}  // namespace

SafeAreaInsets Device::SafeArea() { return SafeAreaStore(); }
void Device::SetSafeArea(SafeAreaInsets insets) { SafeAreaStore() = insets; }

void Device::SetReachabilityOverride(std::optional<bool> online) {
    std::lock_guard lock(DeviceData().mutex);
    DeviceData().reachabilityOverride = online;
}

namespace {
bool HasWebScheme(const std::string& url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return startsWithNoCase("http://") || startsWithNoCase("https://");
}
}  // namespace

bool Device::OpenURL(const std::string& url) {
    // Checked before the hook is looked up, so a hook receives only addresses that the real opener
    // would also be given.
    if (!HasWebScheme(url)) {
        Log::Warning("Refused to open address without http/https scheme: {}", url);
        return false;
    }
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(DeviceData().mutex);
        hook = DeviceData().urlHook;
    }
    if (hook) {
        hook(url);
        return true;
    }
    return system::OpenInBrowser(url);
}

bool Device::OpenFolder(const std::string& path) {
    std::error_code ec;
    const fs::path folder = fs::absolute(path, ec);
    if (ec || !fs::is_directory(folder)) {
        Log::Warning("Cannot show {}: not a folder", path);
        return false;
    }
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(DeviceData().mutex);
        hook = DeviceData().urlHook;
    }
    if (hook) {
        hook("file://" + folder.string());
        return true;
    }
    return system::ShowFolder(folder.string());
}

bool Device::SetClipboardText(const std::string& text, std::function<void(bool)> done) {
    auto finish = [&](bool copied) {
        if (done) done(copied);
        return copied;
    };
    // Without video, or on SDL's dummy driver, the text is logged and reported as copied. The null
    // check keeps std::string from being built from a null driver name.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "dummy") {
        Log::Info("clipboard: {}", text);
        return finish(true);
    }
    // On true, `done` has been handed over and must not be called here as well. On false, SDL is
    // tried and finish reports its outcome at once.
    if (system::CopyText(text, done)) return true;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning("Cannot put the text on the clipboard: {}", SDL_GetError());
        return finish(false);
    }
    return finish(true);
}

bool Device::HasDownloads() { return system::HasDownloads(); }

bool Device::Download(const std::string& path, const std::string& name) {
    if (!system::HasDownloads()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        Log::Warning("Cannot download {}: no such file", path);
        return false;
    }
    return system::Download(path, name);
}

std::string Device::PageAddress() { return system::PageAddress(); }
std::vector<std::string> Device::PreferredLanguages() { return system::PreferredLanguages(); }
bool Device::PrefersReducedMotion() { return system::PrefersReducedMotion(); }
void Device::SetDocumentLanguage(const std::string& tag) { system::SetDocumentLanguage(tag); }
void Device::Announce(const std::string& text) {
    Log::Debug("Announce: {}", text);
    system::Announce(text);
}

std::string Device::UserFolder(const std::string& name) {
    auto usable = [](const std::string& p) {
        std::error_code ec;
        return !p.empty() && fs::is_directory(p, ec);
    };
    const std::string var = "XDG_" + name + "_DIR";
    // A variable naming a folder that does not exist is passed over, and the user-dirs file gets
    // its turn.
    if (const char* v = std::getenv(var.c_str()); v && usable(v)) return v;
    const char* home = std::getenv("HOME");
    if (!home) return "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path file = fs::path(config && *config ? config : (fs::path(home) / ".config").string()) / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // XDG_MUSIC_DIR="$HOME/Music"
        if (line.rfind(var + "=", 0) != 0) continue;
        // For MUSIC this skips the 14 characters of XDG_MUSIC_DIR= and leaves "$HOME/Music" in
        // quotes. The next lines strip the quotes and replace the five characters of $HOME, giving
        // /home/x/Music when HOME is /home/x.
        std::string value = line.substr(var.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = std::string(home) + value.substr(5);
        if (usable(value)) return value;
    }
    return "";
}

void Device::SetUrlOpenerHook(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(DeviceData().mutex);
    DeviceData().urlHook = std::move(hook);
}

std::string Device::ApplicationIdentifier() {
    const std::string path = (fs::path(ResourcesRoot()) / "Settings" / "App.json").string();
    auto text = Files::ReadAll(path);
    if (!text) {
        Log::Error("Cannot read application settings {}", path);
        return {};
    }
    // Text failing the depth check is never parsed. It becomes the same discarded value that parse
    // returns for bad JSON with exceptions off, so one test below covers both.
    auto json = JsonDepthWithin(*text) ? nlohmann::json::parse(*text, nullptr, false)
                                       : nlohmann::json(nlohmann::json::value_t::discarded);
    if (json.is_discarded() || !json.is_object() || !json.contains("applicationIdentifier") ||
        !json["applicationIdentifier"].is_string()) {
        Log::Error("Application settings {} have no applicationIdentifier", path);
        return {};
    }
    return json["applicationIdentifier"].get<std::string>();
}

// The reference outlives the lock but not the object: SetVibration and ResetOverrides destroy it,
// so fetch it anew rather than keeping it.
IVibration& Device::Vibration() {
    std::lock_guard lock(DeviceData().mutex);
    return *DeviceData().vibration;
}

void Device::SetVibration(std::unique_ptr<IVibration> vibration) {
    std::lock_guard lock(DeviceData().mutex);
    DeviceData().vibration = vibration ? std::move(vibration) : std::make_unique<DesktopVibration>();
}

void Device::ResetOverrides() {
    {
        std::lock_guard lock(DeviceData().mutex);
        DeviceData().dataPath.reset();
        DeviceData().resourcesRoot.reset();
        DeviceData().reachabilityOverride.reset();
        DeviceData().urlHook = nullptr;
        DeviceData().vibration = std::make_unique<DesktopVibration>();
    }
    // These run after the device lock is released; the WallClock calls take the clock's own mutex,
    // so the two are never held together.
    SafeAreaStore() = SafeAreaInsets{};
    WallClock::SetProvider(nullptr);
    WallClock::SetUtcOffsetOverride(std::nullopt);
}

// ---------------------------------------------------------------- Files

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::Delete(const std::string& path) {
    std::error_code ec;
    // Removing a missing file sets no error, which is why that counts as success.
    fs::remove(path, ec);
    if (ec) Log::Warning("Cannot delete {}: {}", path, ec.message());
    return !ec;
}

std::optional<uint64_t> Files::Size(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<uint64_t>(size);
}

std::vector<std::string> Files::List(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // increment(ec) is used because ++ may throw. An error ends the loop and the names found so
    // far are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec so that an entry whose type cannot be read is skipped without ending
        // the listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting by bytes makes it repeatable, with "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> Files::ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // An empty file sets the fail bit on `out`, not on `in`, so it comes back as an empty string
    // rather than nullopt.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

bool Files::WriteAll(const std::string& path, std::string_view data) {
    // The process id keeps two processes from sharing a temporary file. Within one process, writes
    // to the same path must not overlap.
    const std::string temp = path + ".tmp-" + std::to_string(getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Warning("Cannot write {}: {}", path, std::strerror(errno));
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < data.size()) {
        // write may take only part of the data: if 4 of 10 bytes go, the next pass sends 6 from
        // offset 4.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    // Flushed before the rename, or a power cut could leave the final name on data that never
    // reached the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Closed even after a failure so the descriptor does not leak; an error here also stops the
    // rename, leaving any old file at `path` untouched.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        Log::Warning("Cannot write {}: {}", path, std::strerror(errno));
        ::unlink(temp.c_str());
    }
    return ok;
}

bool Files::Rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Replaces an existing file at `to`, and fails when the two paths are on different file
    // systems.
    fs::rename(from, to, ec);
    if (ec) Log::Warning("Cannot rename {} to {}: {}", from, to, ec.message());
    return !ec;
}

}  // namespace engine
