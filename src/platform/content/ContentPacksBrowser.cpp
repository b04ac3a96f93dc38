// The page fetches packs (ContentPacksBrowser.js) and writes their files into its file system;
// answers come back between frames, on the main thread.
#include "platform/content/ContentPacks.h"

#include <emscripten/emscripten.h>

#include <map>
#include <set>

extern "C" {
// The page's side (ContentPacksBrowser.js). wanted: 1 a player waits for it, 0 ahead of need.
void lr_pack_fetch(int token, const char* pack, int wanted);
}

namespace engine {
namespace {

struct Pending {
    std::string pack;
    ContentPacks::Done done;
};
std::map<int, Pending>& Requests() {
    static auto* requests = new std::map<int, Pending>();
    return *requests;
}
std::set<std::string>& Arrived() {
    static auto* arrived = new std::set<std::string>();
    return *arrived;
}
int g_nextToken = 1;

}  // namespace
}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void lr_pack_done(int token, const char* pack, int ok, const char* why) {
    using namespace engine;
    if (ok && pack) Arrived().insert(pack);
    auto it = Requests().find(token);
    if (it == Requests().end()) return;
    Pending p = std::move(it->second);
    Requests().erase(it);
    if (p.done) p.done(ok != 0, ok ? std::string() : "content pack '" + p.pack + "': " + (why ? why : "failed"));
}

namespace engine {

bool ContentPacks::Ready(const std::string& pack) { return Arrived().count(pack) > 0; }

void ContentPacks::Request(const std::string& pack, Done done) {
    if (Ready(pack)) {
        if (done) done(true, {});
        return;
    }
    const int token = g_nextToken++;
    Requests()[token] = {pack, std::move(done)};
    lr_pack_fetch(token, pack.c_str(), 1);
}

void ContentPacks::Prefetch(const std::string& pack) {
    if (!Ready(pack)) lr_pack_fetch(0, pack.c_str(), 0);
}

}  // namespace engine
