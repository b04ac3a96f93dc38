// The Linux desktop's answers for Device: reachability from the interfaces and routes, addresses
// opened by xdg-open.
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/device/Log.h"
#include "platform/device/System.h"

extern char** environ;

namespace engine::system {
namespace {

std::set<std::string> InterfacesUp() {
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return names;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || !it->ifa_name) continue;
        const int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if ((it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP) || !(it->ifa_flags & IFF_RUNNING)) continue;
        names.insert(it->ifa_name);
    }
    freeifaddrs(list);
    return names;
}

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

bool HasDefaultRoute(const std::set<std::string>& up) {
    {
        // Iface Destination Gateway Flags ... (hex, one route a line after a header)
        std::ifstream in("/proc/net/route");
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string iface, dest, gateway, flagsHex;
            if (!(fields >> iface >> dest >> gateway >> flagsHex)) continue;
            const unsigned long flags = std::strtoul(flagsHex.c_str(), nullptr, 16);
            if (dest == "00000000" && (flags & kRouteUp) && !(flags & kRouteReject) && up.count(iface)) return true;
        }
    }
    // dest prefixlen src srcprefixlen nexthop metric refcnt use flags iface
    std::ifstream in("/proc/net/ipv6_route");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string dest, prefix, src, srcPrefix, nextHop, metric, refs, use, flagsHex, iface;
        if (!(fields >> dest >> prefix >> src >> srcPrefix >> nextHop >> metric >> refs >> use >> flagsHex >> iface)) continue;
        const unsigned long flags = std::strtoul(flagsHex.c_str(), nullptr, 16);
        if (prefix == "00" && dest == std::string(32, '0') && (flags & kRouteUp) && !(flags & kRouteReject) &&
            up.count(iface))
            return true;
    }
    return false;
}

}  // namespace

bool NetworkUp() {
    const auto up = InterfacesUp();
    return !up.empty() && HasDefaultRoute(up);
}

bool OpenInBrowser(const std::string& url) {
    std::string arg = url;
    char program[] = "xdg-open";
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Warning("Cannot start xdg-open for {}: {}", url, std::strerror(rc));
        return false;
    }
    // Reap it in the background so it leaves no zombie; the game never waits for the browser.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool ShowFolder(const std::string& path) { return OpenInBrowser(path); }  // xdg-open takes folders too

// The desktop's clipboard is SDL's; files stay in the folders they are written to.
bool CopyText(const std::string&, std::function<void(bool)>) { return false; }
bool HasDownloads() { return false; }
bool Download(const std::string&, const std::string&) { return false; }
std::string PageAddress() { return ""; }

std::vector<std::string> PreferredLanguages() {
    // POSIX order for messages: LC_ALL overrides LC_MESSAGES, which overrides LANG; GNU's LANGUAGE
    // list comes first unless the locale is plain C.
    std::vector<std::string> out;
    auto var = [](const char* name) { const char* v = std::getenv(name); return std::string(v ? v : ""); };
    std::string locale = var("LC_ALL");
    if (locale.empty()) locale = var("LC_MESSAGES");
    if (locale.empty()) locale = var("LANG");
    if (locale != "C" && locale != "POSIX") {
        std::string list = var("LANGUAGE");
        for (size_t at = 0; at <= list.size();) {
            size_t end = list.find(':', at);
            if (end == std::string::npos) end = list.size();
            if (end > at) out.push_back(list.substr(at, end - at));
            at = end + 1;
        }
    }
    if (!locale.empty()) out.push_back(locale);
    return out;
}
bool PrefersReducedMotion() { return false; }
void SetDocumentLanguage(const std::string&) {}
void Announce(const std::string&) {}
void NoteNoAnswer() {}

}  // namespace engine::system
