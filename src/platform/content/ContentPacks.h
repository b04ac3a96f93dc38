// Content that may arrive after start. A browser page holds only what the first screens need and
// fetches the rest in packs of files (named by the game, e.g. a level's sound and art) when asked;
// natively every file is on disk, so every pack is ready at once. Knows nothing of what is inside.
#pragma once
#include <functional>
#include <string>

namespace engine {

class ContentPacks {
public:
    // ok false: the pack could not be fetched, `error` says why.
    using Done = std::function<void(bool ok, const std::string& error)>;

    // The pack's files are in place (natively, always).
    static bool Ready(const std::string& pack);
    // Calls `done` once, when the pack's files are in place: at once when they are, else between
    // two frames. A pack the page does not list counts as ready (its files came with the page).
    static void Request(const std::string& pack, Done done);
    // Fetches a pack in the background, ahead of need; answers no one.
    static void Prefetch(const std::string& pack);
};

}  // namespace engine
