/*
 * Renames a damaged database, then its log companions, to the first free numbered name beside it.
 */
#include "platform/storage/DamagedFiles.h"

#include <filesystem>

namespace engine {
namespace fs = std::filesystem;

std::string MoveAsideDamaged(const std::string& path, std::string* error) {
    std::string target;
    for (int n = 1;; ++n) {
        target = path + ".damaged-" + std::to_string(n);
        std::error_code ec;
        // A leftover log also makes a number count as taken, so a moved database is not paired
        // with another one's log.
        if (!fs::exists(target, ec) && !fs::exists(target + "-wal", ec)) break;
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        if (error) *error = ec.message();
        return "";
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, target + suffix, ignored);
    }
    return target;
}

}  // namespace engine
