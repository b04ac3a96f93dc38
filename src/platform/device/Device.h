// Device services: seeded random numbers, the wall clock, the data folder and files, network
// reachability, the URL opener, the application identifier and vibration.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace engine {

/// The one generator behind every random draw of the game (xoshiro256**, seeded through splitmix64),
/// so a seed gives the same draws on every machine and library version. Main thread only.
class Random {
public:
    static void Seed(uint64_t seed);
    /// In [0, 1).
    static float Value();
    /// In [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    /// In [min, max], both ends included.
    static float Range(float min, float max);
    /// Raw 64-bit draw.
    static uint64_t Next();
};

/// Wall-clock time. The headless host installs a provider derived from the fixed step so that
/// runs are repeatable; otherwise it is the system clock.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint Now();
    /// nullptr restores the system clock.
    static void SetProvider(std::function<TimePoint()> provider);
    /// Offset of local time from UTC at `at` (seconds east of Greenwich), e.g. +3600 s for CET.
    static std::chrono::seconds UtcOffset(TimePoint at);
    static std::chrono::seconds UtcOffset() { return UtcOffset(Now()); }
    /// Forces the local offset (tests, repeatable headless runs); nullopt uses the system zone.
    static void SetUtcOffsetOverride(std::optional<std::chrono::seconds> offset);
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// Vibration motor. The desktop has none.
class IVibration {
public:
    virtual ~IVibration() = default;
    virtual void Init() = 0;
    virtual bool IsPhoneOrTablet() const = 0;
    /// `ms` milliseconds of vibration.
    virtual void Vibrate(int ms) = 0;
};

/// Not a phone: Vibrate does nothing but is counted, so tests can see the game asked for it.
class DesktopVibration : public IVibration {
public:
    void Init() override {}
    bool IsPhoneOrTablet() const override { return false; }
    void Vibrate(int ms) override {
        ++calls_;
        lastMs_ = ms;
    }
    int Calls() const { return calls_; }
    int LastMilliseconds() const { return lastMs_; }

private:
    int calls_ = 0;
    int lastMs_ = 0;
};

/// Screen pixels kept clear of notches and rounded corners, from each edge of the screen.
struct SafeAreaInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

class Device {
public:
    /// The screen's safe-area insets. The desktop has no notch: all 0. SDL 2.26 has no safe-area
    /// call, so a phone host (or a test, or the headless host's --safe-area) sets them here.
    static SafeAreaInsets SafeArea();
    static void SetSafeArea(SafeAreaInsets insets);

    /// Folder of prefs.sqlite, events.jsonl and the video cache; created when first asked for.
    /// Default: $XDG_DATA_HOME/looproom, else ~/.local/share/looproom.
    static std::string DataPath();
    static void SetDataPath(const std::string& path);

    /// Root of resources/ (templates, art, settings assets). Default: the source tree's resources.
    static std::string ResourcesRoot();
    static void SetResourcesRoot(const std::string& path);

    /// A non-loopback interface up with an address and a default route means the local network
    /// is reachable; the override (host --network, script `network`) wins when set.
    static NetworkReachability GetReachability();
    static void SetReachabilityOverride(std::optional<bool> online);

    /// Opens an http:// or https:// address in the desktop's browser (xdg-open, no shell, not
    /// waited for). Any other scheme is refused with a warning. Returns whether it was opened.
    static bool OpenURL(const std::string& url);
    /// Shows a local folder in the desktop's file manager (xdg-open, no shell). Goes to the URL
    /// hook as a file:// address when one is set.
    static bool OpenFolder(const std::string& path);
    /// Puts text on the system clipboard (SDL; a browser's through navigator.clipboard, with the text
    /// shown to copy by hand when the browser refuses); headless it goes to the log. `done`, when
    /// given, follows on the main thread (at once, or when the browser answers) with whether it was
    /// copied. False when it failed at once.
    static bool SetClipboardText(const std::string& text, std::function<void(bool copied)> done = {});
    /// A browser page hands files to the player as downloads instead of keeping them in folders.
    static bool HasDownloads();
    /// Gives the file at `path` to the browser as a download named `name`, then frees it here.
    /// False (the file left alone) where there are no downloads or it cannot be read.
    static bool Download(const std::string& path, const std::string& name);
    /// Address of the web page the game runs in, without its fragment; empty on the desktop.
    static std::string PageAddress();
    // The player's languages as the system names them, most wanted first (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG natively; navigator.languages in a browser).
    static std::vector<std::string> PreferredLanguages();
    // The system's own reduced-motion wish (a browser's prefers-reduced-motion).
    static bool PrefersReducedMotion();
    // For screen readers: the page's language, and a polite announcement of what happened.
    static void SetDocumentLanguage(const std::string& tag);
    static void Announce(const std::string& text);
    /// The XDG user folder `name` ("MUSIC", "VIDEOS"): $XDG_<name>_DIR, else its line in
    /// ~/.config/user-dirs.dirs; empty when neither names an existing folder.
    static std::string UserFolder(const std::string& name);
    /// When set, accepted addresses go to the hook instead of the browser (headless host, tests).
    static void SetUrlOpenerHook(std::function<void(const std::string&)> hook);

    /// "applicationIdentifier" of resources/Settings/App.json; empty (with an error line) if unreadable.
    static std::string ApplicationIdentifier();

    /// The active vibration service (desktop by default). Owned by Device.
    static IVibration& Vibration();
    static void SetVibration(std::unique_ptr<IVibration> vibration);

    /// Every override above and the wall clock's back to the defaults (the runtime's teardown).
    static void ResetOverrides();
};

class Files {
public:
    static bool Exists(const std::string& path);
    /// True when the file is gone afterwards (also when it never existed).
    static bool Delete(const std::string& path);
    static std::optional<std::string> ReadAll(const std::string& path);
    /// Writes a temporary file beside `path` and renames it into place, so readers never see half a file.
    static bool WriteAll(const std::string& path, std::string_view data);
    static bool Rename(const std::string& from, const std::string& to);
    /// Bytes in the file; none when it cannot be read.
    static std::optional<uint64_t> Size(const std::string& path);
    /// Names (not paths) of the regular files in a folder; empty when it cannot be read.
    static std::vector<std::string> List(const std::string& folder);
};

}  // namespace engine
