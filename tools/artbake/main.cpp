// artbake: rasterises the game's SVG art at build time with the game's own rasteriser, so the
// game loads PNGs instead of drawing SVGs (and so the browser build, without librsvg, has art).
//
//   artbake --resources DIR --out DIR [--list FILE] [--atlases FILE] [--buckets B,B,...] [--jobs N]
//   artbake --image SVG SIDE OUT.png      one SVG drawn SIDE pixels on its longer side (page icons)
//
// Every SVG under --resources is baked at each of --buckets (TextureCache scale buckets); --list
// adds lines "RESOURCE_PATH BUCKET" (# comments; a path ending in '/' is every SVG under it). Files already baked for the same content are
// kept, images no longer asked for are removed, sizes.tsv records every SVG's own size and
// uniform.tsv whether it draws as one colour. --atlases names groups of SVGs drawn together
// ("NAME PATH..." a line, a path ending in '/' every SVG under it; an SVG may be in several):
// each group's images of a bucket are packed into atlas pages instead (atlases.tsv says where
// each image went, and which groups each SVG kept alone belongs to).
// Layout and lookup: src/platform/render/BAKED_ART.md.
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/ArtAtlas.h"
#include "platform/render/BakedArt.h"
#include "platform/render/SvgRaster.h"
#include "platform/render/TextureCache.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: artbake --resources DIR --out DIR [--list FILE] [--atlases FILE] [--buckets B,...] [--jobs N]\n"
                 "       artbake --image SVG SIDE OUT.png\n");
    return 2;
}

// Rows go unfiltered at the strongest compression: flat vector art compresses as well that way
// as with adaptive filters, and the game decodes it about 2.5 times faster (no per-row unfiltering).
// Bump kFormat when the encoding changes, so folders baked the old way are baked again.
constexpr const char* kFormat = "png-unfiltered-9";

bool WritePng(FILE* f, const RasterImage& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_set_bgr(png);  // ARGB words are B, G, R, A bytes on a little-endian machine
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&image.argb[static_cast<size_t>(y) * image.width]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool SavePng(const RasterImage& image, const std::string& path) {
    // Written beside and renamed, so an interrupted bake never leaves a half file under the real name.
    std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool written = WritePng(f, image);
    const bool ok = std::fclose(f) == 0 && written;
    std::error_code ec;
    if (ok) fs::rename(tmp, path, ec);
    else fs::remove(tmp, ec);
    return ok && !ec;
}

// A folder baked with another encoding is emptied of its images first.
void MatchFormat(const fs::path& out) {
    const fs::path stamp = out / "format";
    std::string have;
    std::ifstream(stamp) >> have;
    if (have == kFormat) return;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".png") fs::remove(e.path());
    std::ofstream(stamp) << kFormat << "\n";
}

}  // namespace

int BakeOne(const std::string& svg, int side, const std::string& out) {
    Vec2 size;
    RasterImage image;
    if (side <= 0 || !SvgIntrinsicSize(svg, size) || !(size.x > 0 && size.y > 0) ||
        !RasterizeSvg(svg, side / std::max(size.x, size.y), image) || !SavePng(image, out)) {
        std::fprintf(stderr, "artbake: %s: not drawn at %d pixels into %s\n", svg.c_str(), side, out.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--image") return BakeOne(argv[2], std::atoi(argv[3]), argv[4]);
    std::string resources, out, list, atlasList;
    std::vector<int> buckets;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string v = argv[++i];
        if (a == "--resources") resources = v;
        else if (a == "--out") out = v;
        else if (a == "--list") list = v;
        else if (a == "--atlases") atlasList = v;
        else if (a == "--jobs") jobs = static_cast<unsigned>(std::max(1, std::atoi(v.c_str())));
        else if (a == "--buckets") {
            std::stringstream ss(v);
            std::string b;
            while (std::getline(ss, b, ',')) buckets.push_back(std::stoi(b));
        } else return Usage();
    }
    if (resources.empty() || out.empty()) return Usage();

    // resource path -> buckets
    std::map<std::string, std::set<int>> wanted;
    for (const auto& e : fs::recursive_directory_iterator(resources)) {
        if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
        auto& set = wanted[fs::relative(e.path(), resources).generic_string()];
        set.insert(buckets.begin(), buckets.end());
    }
    if (!list.empty()) {
        std::ifstream in(list);
        if (!in) {
            std::fprintf(stderr, "artbake: %s: cannot be read\n", list.c_str());
            return 1;
        }
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            if (line.empty() || line[0] == '#') continue;
            std::istringstream ls(line);
            std::string path;
            int bucket;
            if (!(ls >> path >> bucket) || bucket < -12 || bucket > 12) {
                std::fprintf(stderr, "artbake: %s:%d: expected 'RESOURCE_PATH BUCKET'\n", list.c_str(), n);
                return 1;
            }
            // A path ending in '/' names every SVG under that folder.
            int matched = 0;
            if (!path.empty() && path.back() == '/') {
                for (auto it = wanted.lower_bound(path); it != wanted.end() && it->first.compare(0, path.size(), path) == 0; ++it, ++matched)
                    it->second.insert(bucket);
            } else if (auto it = wanted.find(path); it != wanted.end()) {
                it->second.insert(bucket);
                matched = 1;
            }
            if (!matched) {
                std::fprintf(stderr, "artbake: %s:%d: no SVG %s under %s\n", list.c_str(), n, path.c_str(),
                             resources.c_str());
                return 1;
            }
        }
    }

    // Atlas groups: name -> resource paths, in the order first named.
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    std::set<std::pair<std::string, std::string>> kept;  // group, path: never packed
    if (!atlasList.empty()) {
        std::ifstream in(atlasList);
        if (!in) {
            std::fprintf(stderr, "artbake: %s: cannot be read\n", atlasList.c_str());
            return 1;
        }
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            if (line.empty() || line[0] == '#') continue;
            std::istringstream ls(line);
            std::string name, path;
            ls >> name;
            std::vector<std::string> members;
            std::set<std::string> taken;
            while (ls >> path) {
                int matched = 0;
                // '~PATH': a member never packed, which only tells that the group is being drawn.
                const bool alone = path.size() > 1 && path[0] == '~';
                if (alone) path.erase(0, 1);
                auto take = [&](const std::string& p) {
                    ++matched;
                    if (alone) kept.insert({name, p});
                    if (taken.insert(p).second) members.push_back(p);
                };
                if (path.back() == '/') {
                    for (auto it = wanted.lower_bound(path); it != wanted.end() && it->first.compare(0, path.size(), path) == 0; ++it)
                        take(it->first);
                } else if (wanted.count(path)) {
                    take(path);
                }
                if (!matched) {
                    std::fprintf(stderr, "artbake: %s:%d: no SVG %s under %s\n", atlasList.c_str(), n, path.c_str(),
                                 resources.c_str());
                    return 1;
                }
            }
            if (name.empty() || members.empty()) {
                std::fprintf(stderr, "artbake: %s:%d: expected 'NAME PATH...'\n", atlasList.c_str(), n);
                return 1;
            }
            groups.emplace_back(name, std::move(members));
        }
    }

    struct Job {
        std::string file;
        uint64_t hash;
        Vec2 size;
        int bucket;
        bool alone = false;  // in an atlas group, never packed
    };
    std::vector<Job> todo;
    std::set<std::string> keep;
    std::map<uint64_t, Vec2> sizes;
    std::map<uint64_t, std::string> fileOf;
    int failures = 0;
    fs::create_directories(out);
    MatchFormat(out);
    BakedArt::SetFolder(out);  // the last bake's uniform.tsv, so only new content is probed

    // Each group's images of one bucket go into pages of their own; the layout follows from the
    // images' sizes alone, so pages already baked for the same contents are kept.
    struct Atlas {
        std::string group;
        int bucket;
        std::vector<Job> parts;  // placed or too large (then baked alone)
        AtlasLayout layout;
        uint64_t layoutHash;
        bool bake = false;
    };
    std::vector<Atlas> atlases;
    std::set<std::pair<uint64_t, int>> inAtlas;  // content and bucket
    for (const auto& [name, members] : groups) {
        std::map<int, std::vector<Job>> byBucket;
        std::set<uint64_t> seen;
        for (const std::string& path : members) {
            std::string file = (fs::path(resources) / path).string();
            std::optional<uint64_t> hash = BakedArt::FileHash(file);
            Vec2 size;
            if (!hash || !SvgIntrinsicSize(file, size) || !(size.x > 0 && size.y > 0) || !seen.insert(*hash).second) continue;
            for (int b : wanted.at(path)) byBucket[b].push_back({file, *hash, size, b, kept.count({name, path}) > 0});
        }
        for (auto& [b, parts] : byBucket) {
            Atlas a{name, b, std::move(parts), {}, 0};
            std::vector<AtlasPart> sizes;
            uint64_t h = BakedArt::ContentHash(std::string(kFormat) + "|" + name + "|" + std::to_string(b) + "|" +
                                               std::to_string(kAtlasPadding) + "|" + std::to_string(kAtlasLayoutVersion));
            for (const Job& j : a.parts) {
                auto [w, hgt] = SvgRasterSize(j.size, TextureCache::RasterScaleOfBucket(j.size, b));
                if (j.alone) w = hgt = 0;
                sizes.push_back({w, hgt});
                const uint64_t mix[3] = {j.hash, static_cast<uint64_t>(w), static_cast<uint64_t>(hgt)};
                h = BakedArt::ContentHash(std::string(reinterpret_cast<const char*>(&h), sizeof h) +
                                          std::string(reinterpret_cast<const char*>(mix), sizeof mix));
            }
            a.layout = PackAtlas(sizes);
            a.layoutHash = h;
            for (size_t i = 0; i < a.parts.size(); ++i)
                if (a.layout.slots[i].page >= 0) inAtlas.insert({a.parts[i].hash, b});
            atlases.push_back(std::move(a));
        }
    }
    for (const auto& [path, set] : wanted) {
        std::string file = (fs::path(resources) / path).string();
        std::optional<uint64_t> hash = BakedArt::FileHash(file);
        Vec2 size;
        if (!hash || !SvgIntrinsicSize(file, size) || !(size.x > 0 && size.y > 0)) {
            std::fprintf(stderr, "artbake: %s: unreadable SVG or no size\n", file.c_str());
            ++failures;
            continue;
        }
        sizes[*hash] = size;
        fileOf.emplace(*hash, file);
        for (int b : set) {
            if (inAtlas.count({*hash, b})) continue;
            std::string name = BakedArt::FileName(*hash, b);
            // SVGs of the same content share their images.
            if (keep.insert(name).second && !fs::exists(fs::path(out) / name)) todo.push_back({file, *hash, size, b});
        }
    }

    // Whether each content draws as one colour, as the texture cache probes art drawn large.
    std::map<uint64_t, BakedArt::UniformRecord> uniform;
    std::vector<uint64_t> probe;
    for (const auto& [hash, size] : sizes) {
        if (auto known = BakedArt::RecordedUniform(hash)) uniform[hash] = *known;
        else probe.push_back(hash);
    }
    std::mutex uniformMutex;

    std::atomic<size_t> next{0}, nextProbe{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::min<size_t>(jobs, todo.size() + probe.size()); ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < todo.size();) {
                const Job& j = todo[i];
                RasterImage image;
                float s = TextureCache::RasterScaleOfBucket(j.size, j.bucket);
                std::string dest = (fs::path(out) / BakedArt::FileName(j.hash, j.bucket)).string();
                if (!RasterizeSvg(j.file, s, image) || !SavePng(image, dest)) {
                    std::fprintf(stderr, "artbake: %s at bucket %d: not baked\n", j.file.c_str(), j.bucket);
                    ++failed;
                }
            }
            for (size_t i; (i = nextProbe++) < probe.size();) {
                const uint64_t hash = probe[i];
                std::optional<uint32_t> colour = TextureCache::UniformSvgColour(fileOf.at(hash), sizes.at(hash));
                std::lock_guard<std::mutex> lock(uniformMutex);
                uniform[hash] = {colour.has_value(), colour.value_or(0)};
            }
        });
    for (auto& w : workers) w.join();
    failures += failed;

    // Atlas pages: those missing are drawn whole again, their parts side by side.
    std::vector<std::pair<size_t, size_t>> atlasJobs;  // atlas, part
    for (size_t a = 0; a < atlases.size(); ++a) {
        Atlas& at = atlases[a];
        for (size_t p = 0; p < at.layout.pages.size(); ++p) {
            const std::string name = BakedArt::AtlasPageName(at.layoutHash, static_cast<int>(p), at.bucket);
            keep.insert(name);
            if (!fs::exists(fs::path(out) / name)) at.bake = true;
        }
        if (at.bake)
            for (size_t i = 0; i < at.parts.size(); ++i)
                if (at.layout.slots[i].page >= 0) atlasJobs.push_back({a, i});
    }
    std::vector<std::vector<RasterImage>> partImages(atlases.size());
    for (size_t a = 0; a < atlases.size(); ++a) partImages[a].resize(atlases[a].parts.size());
    std::atomic<size_t> nextPart{0};
    const int failedBefore = failed;
    workers.clear();
    for (unsigned t = 0; t < std::min<size_t>(jobs, atlasJobs.size()); ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = nextPart++) < atlasJobs.size();) {
                const auto [a, p] = atlasJobs[i];
                const Job& j = atlases[a].parts[p];
                if (!RasterizeSvg(j.file, TextureCache::RasterScaleOfBucket(j.size, j.bucket), partImages[a][p])) {
                    std::fprintf(stderr, "artbake: %s at bucket %d: not baked into its atlas\n", j.file.c_str(), j.bucket);
                    ++failed;
                }
            }
        });
    for (auto& w : workers) w.join();
    failures += failed - failedBefore;
    size_t newPages = 0;
    for (size_t a = 0; a < atlases.size(); ++a) {
        const Atlas& at = atlases[a];
        if (!at.bake || failed > failedBefore) continue;
        std::vector<const RasterImage*> images;
        for (const RasterImage& im : partImages[a]) images.push_back(&im);
        for (size_t p = 0; p < at.layout.pages.size(); ++p) {
            const std::string name = BakedArt::AtlasPageName(at.layoutHash, static_cast<int>(p), at.bucket);
            if (!SavePng(ComposeAtlasPage(at.layout, static_cast<int>(p), images), (fs::path(out) / name).string())) {
                std::fprintf(stderr, "artbake: %s: not written\n", name.c_str());
                ++failures;
            }
            ++newPages;
        }
        partImages[a].clear();
    }
    {
        std::ofstream x(fs::path(out) / "atlases.tsv.part");
        for (const Atlas& at : atlases)
            for (size_t i = 0; i < at.parts.size(); ++i) {
                const AtlasSlot& s = at.layout.slots[i];
                if (s.page < 0) {
                    x << BakedArt::AtlasLine(at.parts[i].hash, at.bucket, {at.group, "-", 0, 0, 0, 0});
                    continue;
                }
                const auto [w, h] = SvgRasterSize(at.parts[i].size, TextureCache::RasterScaleOfBucket(at.parts[i].size, at.bucket));
                x << BakedArt::AtlasLine(at.parts[i].hash, at.bucket,
                                         {at.group, BakedArt::AtlasPageName(at.layoutHash, s.page, at.bucket), s.x, s.y, w, h});
            }
    }
    fs::rename(fs::path(out) / "atlases.tsv.part", fs::path(out) / "atlases.tsv");

    // What is no longer asked for goes, so the folder (and the browser's download) holds only art in use.
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".png" && !keep.count(e.path().filename().string())) fs::remove(e.path());
    {
        std::ofstream u(fs::path(out) / "uniform.tsv.part");
        for (const auto& [hash, record] : uniform) u << BakedArt::UniformLine(hash, record);
    }
    fs::rename(fs::path(out) / "uniform.tsv.part", fs::path(out) / "uniform.tsv");
    {
        std::ofstream s(fs::path(out) / "sizes.tsv.part");
        for (const auto& [hash, size] : sizes) {
            char line[64];
            std::snprintf(line, sizeof line, "%016llx\t%.9g\t%.9g\n", static_cast<unsigned long long>(hash), size.x,
                          size.y);
            s << line;
        }
    }
    fs::rename(fs::path(out) / "sizes.tsv.part", fs::path(out) / "sizes.tsv");
    std::printf("artbake: %zu SVGs, %zu images (%zu new), %zu atlases (%zu new pages) in %s\n", wanted.size(),
                keep.size(), todo.size(), atlases.size(), newPages, out.c_str());
    return failures ? 1 : 0;
}
