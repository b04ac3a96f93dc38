// Natively the game's files are all on disk.
#include "platform/content/ContentPacks.h"

namespace engine {

bool ContentPacks::Ready(const std::string&) { return true; }
void ContentPacks::Request(const std::string&, Done done) {
    if (done) done(true, {});
}
void ContentPacks::Prefetch(const std::string&) {}

}  // namespace engine
