/*
 * Finds ready-made pixels for an SVG by hashing the file's bytes and looking in the baked folder,
 * where the loaders try a PNG of the image's own before a cut-out of an atlas page. The index
 * files are read into one shared State on first use and kept until SetFolder drops them. The mutex
 * is held for look-ups and index reading but not while images are decoded. The functions that
 * build names and lines set the format the readers here parse, so the two sides must change
 * together.
 */
#include "platform/render/BakedArt.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace engine {
namespace fs = std::filesystem;
namespace {

constexpr int kMinBucket = -12, kMaxBucket = 12;  // TextureCache's bucket range

// What the static methods share. Each loaded flag goes up before its file is read, so a missing
// index counts as empty and is not tried again until SetFolder lowers the flag.
struct State {
    std::mutex mutex;
    std::string folder = std::string(LOOPROOM_GENERATED_DIR) + "/BakedArt";
    // The hash holds only while the file's time and size match those stored beside it.
    struct Hashed {
        fs::file_time_type written;
        uintmax_t bytes = 0;
        uint64_t hash = 0;
    };
    std::unordered_map<std::string, Hashed> hashes;
    // Paths whose wrong size has been logged already.
    std::unordered_set<std::string> warned;
    bool sizesLoaded = false;
    std::unordered_map<uint64_t, Vec2> sizes;
    bool uniformLoaded = false;
    std::unordered_map<uint64_t, BakedArt::UniformRecord> uniform;
    bool atlasesLoaded = false;
    std::unordered_map<uint64_t, std::vector<BakedArt::AtlasPlace>> atlases;  // by AtlasKey
};

// Adding 64 keeps the bucket's share positive over the bucket range: -12 adds 52 and 12 adds 76.
// One hash therefore gets a different key for each bucket.
uint64_t AtlasKey(uint64_t hash, int bucket) { return hash * 31 + static_cast<uint64_t>(bucket + 64); }

// Loads atlases.tsv on first use; the caller holds the mutex.
void LoadAtlases(State& s) {
    if (s.atlasesLoaded) return;
    s.atlasesLoaded = true;
    std::ifstream in(s.folder + "/atlases.tsv");
    std::string hex;
    int bucket;
    BakedArt::AtlasPlace p;
    // Fields are split on whitespace, and reading stops at the first row whose numbers do not
    // parse.
    while (in >> hex >> bucket >> p.group >> p.page >> p.x >> p.y >> p.width >> p.height) {
        char* end = nullptr;
        const uint64_t h = std::strtoull(hex.c_str(), &end, 16);
        // A page name is a plain file name: the index never points outside the folder.
        const bool page = p.page.find('/') == std::string::npos && p.page.find('\\') == std::string::npos &&
                          p.page.rfind("atlas_", 0) == 0 && p.x >= 0 && p.y >= 0 && p.width > 0 && p.height > 0;
        // Rows with a malformed hash or page are skipped. A "-" page is kept, since it still
        // records that the image belongs to the group.
        if (hex.size() != 16 || *end || !(page || p.page == "-")) continue;
        // Appending keeps the rows in file order, which AtlasPlaceOf relies on to return the first
        // page.
        s.atlases[AtlasKey(h, bucket)].push_back(p);
    }
}

State& S() {
    // Built on the first call; C++ makes that initialisation happen once even when threads race
    // for it.
    static State s;
    return s;
}

bool LoadPng(const std::string& path, RasterImage& out) {
    // The error-code overload turns a file system error into a plain false instead of an
    // exception.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    return LoadImagePixels(path, out);
}

}  // namespace

// The three indexes belong to the old folder and must be read again. The file hashes stay, because
// they depend on the SVGs and not on where the baked images are.
void BakedArt::SetFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().folder = std::move(folder);
    S().sizesLoaded = false;
    S().sizes.clear();
    S().uniformLoaded = false;
    S().uniform.clear();
    S().atlasesLoaded = false;
    S().atlases.clear();
}

const std::string& BakedArt::Folder() { return S().folder; }

uint64_t BakedArt::ContentHash(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Read as unsigned, so a byte of 0x80 or more is not sign-extended into the upper bits of the
    // hash. File names and index rows are keyed by the result, so a change to any step here would
    // orphan all art already baked.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Takes the time and size before reading the bytes. If the file changes in between, the entry
// carries the older stamp and the next call that sees the new one hashes again.
std::optional<uint64_t> BakedArt::FileHash(const std::string& file) {
    std::error_code ec1, ec2;
    State::Hashed now;
    now.written = fs::last_write_time(file, ec1);
    now.bytes = fs::file_size(file, ec2);
    if (ec1 || ec2) return std::nullopt;
    {
        // The lock covers the look-up only and is dropped while the file is read. Two threads may
        // then hash the same file, and each simply stores its result.
        std::lock_guard<std::mutex> lock(S().mutex);
        auto it = S().hashes.find(file);
        if (it != S().hashes.end() && it->second.written == now.written && it->second.bytes == now.bytes)
            return it->second.hash;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    now.hash = ContentHash(text.str());
    std::lock_guard<std::mutex> lock(S().mutex);
    S().hashes[file] = now;
    return now.hash;
}

std::string BakedArt::FileName(uint64_t hash, int bucket) {
    char name[48];
    // The bucket keeps its sign, as in "@-1.png". The longest name is 16 + 1 + 11 + 4 = 32
    // characters, so it fits.
    std::snprintf(name, sizeof name, "%016" PRIx64 "@%d.png", hash, bucket);
    return name;
}

// The image cut out of its atlas page.
static bool LoadFromAtlas(uint64_t hash, int bucket, RasterImage& out) {
    std::optional<BakedArt::AtlasPlace> place = BakedArt::AtlasPlaceOf(hash, bucket);
    RasterImage page;
    // The index row and the PNG are separate files and can disagree, so the rectangle is checked
    // against the page as decoded before any row is copied.
    if (!place || !LoadPng(BakedArt::Folder() + "/" + place->page, page) || place->x + place->width > page.width ||
        place->y + place->height > page.height)
        return false;
    out.width = place->width;
    out.height = place->height;
    out.argb.resize(static_cast<size_t>(out.width) * out.height);
    // The rows are copied one by one because the source advances by the page's width and the
    // target by the image's own.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(&page.argb[static_cast<size_t>(place->y + y) * page.width + place->x], out.width,
                    &out.argb[static_cast<size_t>(y) * out.width]);
    return true;
}

bool BakedArt::LoadExact(const std::string& svgFile, int bucket, int width, int height, RasterImage& out) {
    const std::string& folder = Folder();
    if (folder.empty()) return false;
    std::optional<uint64_t> hash = FileHash(svgFile);
    if (!hash) return false;
    std::string path = folder + "/" + FileName(*hash, bucket);
    // Loaded into a local first, so `out` is untouched whenever this returns false.
    RasterImage image;
    if (!LoadPng(path, image) && !LoadFromAtlas(*hash, bucket, image)) return false;
    if (image.width != width || image.height != height) {
        std::lock_guard<std::mutex> lock(S().mutex);
        // insert reports true only the first time a path is added, which limits the warning to one
        // per path.
        if (S().warned.insert(path).second)
            spdlog::warn("Baked art {} is {}x{}, not the {}x{} of {}: drawing the SVG instead", path, image.width,
                         image.height, width, height, svgFile);
        return false;
    }
    out = std::move(image);
    return true;
}

// Goes by the file's presence or an atlas row alone, so a true here does not promise that
// LoadExact will succeed.
bool BakedArt::HasBaked(const std::string& svgFile, int bucket) {
    const std::string& folder = Folder();
    if (folder.empty()) return false;
    std::optional<uint64_t> hash = FileHash(svgFile);
    std::error_code ec;
    return hash && (fs::is_regular_file(folder + "/" + FileName(*hash, bucket), ec) || AtlasPlaceOf(*hash, bucket));
}

bool BakedArt::LoadNearest(const std::string& svgFile, int bucket, RasterImage& out, int* foundBucket) {
    const std::string& folder = Folder();
    if (folder.empty()) return false;
    std::optional<uint64_t> hash = FileHash(svgFile);
    if (!hash) return false;
    auto tryBucket = [&](int b) {
        if (!LoadPng(folder + "/" + FileName(*hash, b), out) && !LoadFromAtlas(*hash, b, out)) return false;
        if (foundBucket) *foundBucket = b;
        return true;
    };
    // Larger first: drawn smaller it stays sharp; drawn larger it blurs.
    for (int b = std::max(bucket, kMinBucket); b <= kMaxBucket; ++b)
        if (tryBucket(b)) return true;
    // For bucket 3 the search runs 3 to 12, then 2 down to -12. For bucket 15 the first loop is
    // empty and this one starts at min(15, 13) - 1 = 12.
    for (int b = std::min(bucket, kMaxBucket + 1) - 1; b >= kMinBucket; --b)
        if (tryBucket(b)) return true;
    return false;
}

// The first call reads the whole file under the lock, so other threads wait for a full table
// instead of seeing half of one.
std::optional<Vec2> BakedArt::RecordedSize(uint64_t hash) {
    std::lock_guard<std::mutex> lock(S().mutex);
    State& s = S();
    if (!s.sizesLoaded) {
        s.sizesLoaded = true;
        std::ifstream in(s.folder + "/sizes.tsv");
        std::string hex;
        float w, h;
        while (in >> hex >> w >> h) s.sizes[std::strtoull(hex.c_str(), nullptr, 16)] = {w, h};
    }
    auto it = s.sizes.find(hash);
    if (it == s.sizes.end()) return std::nullopt;
    return it->second;
}

std::optional<BakedArt::UniformRecord> BakedArt::RecordedUniform(uint64_t hash) {
    std::lock_guard<std::mutex> lock(S().mutex);
    State& s = S();
    if (!s.uniformLoaded) {
        s.uniformLoaded = true;
        std::ifstream in(s.folder + "/uniform.tsv");
        std::string hex, value;
        // When a hash appears in several valid rows, the last one wins.
        while (in >> hex >> value) {
            char* end = nullptr;
            const uint64_t h = std::strtoull(hex.c_str(), &end, 16);
            if (hex.size() != 16 || *end) continue;
            // Stored as a default record, so "probed and not uniform" stays distinct from nullopt,
            // which means no record.
            if (value == "-") {
                s.uniform[h] = {};
            } else if (value.size() == 8) {
                const auto argb = static_cast<uint32_t>(std::strtoul(value.c_str(), &end, 16));
                // Eight characters that are not all hex digits leave `end` short of the
                // terminator, and the row is dropped.
                if (!*end) s.uniform[h] = {true, argb};
            }
        }
    }
    auto it = s.uniform.find(hash);
    if (it == s.uniform.end()) return std::nullopt;
    return it->second;
}

std::string BakedArt::UniformLine(uint64_t hash, const UniformRecord& record) {
    char line[48];
    if (record.uniform)
        std::snprintf(line, sizeof line, "%016" PRIx64 "\t%08" PRIx32 "\n", hash, record.argb);
    else
        std::snprintf(line, sizeof line, "%016" PRIx64 "\t-\n", hash);
    return line;
}

bool BakedArt::LoadUniform(const std::string& svgFile, RasterImage& out) {
    if (Folder().empty()) return false;
    std::optional<uint64_t> hash = FileHash(svgFile);
    std::optional<UniformRecord> record = hash ? RecordedUniform(*hash) : std::nullopt;
    if (!record || !record->uniform) return false;
    out.width = out.height = 4;
    out.argb.assign(16, record->argb);
    return true;
}

// Returns a copy, so the caller can use it after the lock is gone and even after SetFolder clears
// the index.
std::vector<BakedArt::AtlasPlace> BakedArt::AtlasPlacesOf(uint64_t hash, int bucket) {
    std::lock_guard<std::mutex> lock(S().mutex);
    LoadAtlases(S());
    auto it = S().atlases.find(AtlasKey(hash, bucket));
    if (it == S().atlases.end()) return {};
    return it->second;
}

// Passes over "-" rows, which name a group but no page. AtlasPlacesOf takes the mutex, which is
// not recursive, so this must not be called with it held.
std::optional<BakedArt::AtlasPlace> BakedArt::AtlasPlaceOf(uint64_t hash, int bucket) {
    for (AtlasPlace& p : AtlasPlacesOf(hash, bucket))
        if (p.Placed()) return std::move(p);
    return std::nullopt;
}

// Checks only that an image is listed or present, without decoding it, so LoadNearest may still go
// on to another bucket if that image fails to load.
std::optional<int> BakedArt::NearestBucket(uint64_t hash, int bucket) {
    const std::string& folder = Folder();
    if (folder.empty()) return std::nullopt;
    std::error_code ec;
    auto has = [&](int b) { return AtlasPlaceOf(hash, b) || fs::is_regular_file(folder + "/" + FileName(hash, b), ec); };
    for (int b = std::max(bucket, kMinBucket); b <= kMaxBucket; ++b)
        if (has(b)) return b;
    for (int b = std::min(bucket, kMaxBucket + 1) - 1; b >= kMinBucket; --b)
        if (has(b)) return b;
    return std::nullopt;
}

// The fields follow the order LoadAtlases reads them in. Group and page must contain no
// whitespace, or the later fields would shift.
std::string BakedArt::AtlasLine(uint64_t hash, int bucket, const AtlasPlace& p) {
    char line[256];
    std::snprintf(line, sizeof line, "%016" PRIx64 "\t%d\t%s\t%s\t%d\t%d\t%d\t%d\n", hash, bucket, p.group.c_str(),
                  p.page.c_str(), p.x, p.y, p.width, p.height);
    return line;
}

// LoadAtlases accepts only page names that start with "atlas_", so the prefix must stay the same
// in both.
std::string BakedArt::AtlasPageName(uint64_t layoutHash, int page, int bucket) {
    char name[64];
    std::snprintf(name, sizeof name, "atlas_%016" PRIx64 "_%d@%d.png", layoutHash, page, bucket);
    return name;
}

}  // namespace engine
