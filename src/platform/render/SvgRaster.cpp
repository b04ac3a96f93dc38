#include "platform/render/SvgRaster.h"

#include "platform/core/ParseNumber.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

// --- The root element's size without librsvg: a full parse only to learn the size cost start-up
// about 60 ms. Anything this reader is not sure of goes to librsvg.

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipSpace(std::string_view s, size_t i) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    return i;
}

// [+-]? (digits [. digits] | . digits) [e [+-] digits]; nothing looser (no "5.", hex, inf, nan).
bool ReadNumber(std::string_view s, size_t& i, double& out) {
    size_t start = i, j = i;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t intDigits = 0, fracDigits = 0;
    while (j < s.size() && IsDigit(s[j])) ++j, ++intDigits;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && IsDigit(s[j])) ++j, ++fracDigits;
        if (fracDigits == 0) return false;
    }
    if (intDigits + fracDigits == 0) return false;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && IsDigit(s[k])) {
            while (k < s.size() && IsDigit(s[k])) ++k;
            j = k;
        }
    }
    if (s[start] == '+') ++start;  // from_chars takes no plus sign
    const char* end = ReadDouble(s.data() + start, s.data() + j, out);
    if (end != s.data() + j || !std::isfinite(out)) return false;
    i = j;
    return true;
}

// A width or height in px or without a unit, above zero.
std::optional<double> PixelLength(std::string_view v) {
    size_t i = 0;
    double n;
    if (!ReadNumber(v, i, n) || !(n > 0)) return std::nullopt;
    std::string_view unit = v.substr(i);
    if (!unit.empty() && unit != "px") return std::nullopt;
    return n;
}

// "minX minY width height", separated by spaces and/or one comma; width and height above zero.
std::optional<Vec2> ViewBoxSize(std::string_view v) {
    double n[4];
    size_t i = SkipSpace(v, 0);
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            size_t j = SkipSpace(v, i);
            if (j < v.size() && v[j] == ',') j = SkipSpace(v, j + 1);
            else if (j == i) return std::nullopt;  // numbers need a separator
            i = j;
        }
        if (!ReadNumber(v, i, n[k])) return std::nullopt;
    }
    if (SkipSpace(v, i) != v.size() || !(n[2] > 0) || !(n[3] > 0)) return std::nullopt;
    return Vec2(static_cast<float>(n[2]), static_cast<float>(n[3]));
}

bool StartsWith(std::string_view s, size_t i, std::string_view prefix) { return s.substr(i, prefix.size()) == prefix; }


}  // namespace

std::optional<Vec2> SvgRootElementSize(std::string_view s) {
    size_t i = StartsWith(s, 0, "\xEF\xBB\xBF") ? 3 : 0;
    // Only an XML declaration, processing instructions and comments may come before the root.
    for (;;) {
        i = SkipSpace(s, i);
        if (StartsWith(s, i, "<?") || StartsWith(s, i, "<!--")) {
            bool pi = s[i + 1] == '?';
            size_t end = s.find(pi ? "?>" : "-->", i + (pi ? 2 : 4));
            if (end == std::string_view::npos) return std::nullopt;
            i = end + (pi ? 2 : 3);
            continue;
        }
        if (!StartsWith(s, i, "<svg") || i + 4 >= s.size()) return std::nullopt;
        char after = s[i + 4];
        if (!IsSpace(after) && after != '>' && after != '/') return std::nullopt;
        i += 4;
        break;
    }
    std::optional<std::string_view> width, height, viewBox;
    bool svgNamespace = false;
    for (;;) {
        size_t j = SkipSpace(s, i);
        if (j >= s.size()) return std::nullopt;  // the root tag does not end in what was read
        if (s[j] == '>' || StartsWith(s, j, "/>")) break;
        if (j == i) return std::nullopt;  // attributes need a space between them
        i = j;
        size_t nameEnd = i;
        while (nameEnd < s.size() && !IsSpace(s[nameEnd]) && s[nameEnd] != '=' && s[nameEnd] != '>' &&
               s[nameEnd] != '/')
            ++nameEnd;
        std::string_view name = s.substr(i, nameEnd - i);
        i = SkipSpace(s, nameEnd);
        if (name.empty() || i >= s.size() || s[i] != '=') return std::nullopt;
        i = SkipSpace(s, i + 1);
        if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return std::nullopt;
        size_t close = s.find(s[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view value = s.substr(i + 1, close - i - 1);
        i = close + 1;
        if (value.find_first_of("<&") != std::string_view::npos) return std::nullopt;  // entities: librsvg's
        size_t colon = name.rfind(':');
        std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        bool sizeName = local == "width" || local == "height" || local == "viewBox";
        if (sizeName && colon != std::string_view::npos) return std::nullopt;
        if (name == "style") return std::nullopt;
        auto set = [&](std::optional<std::string_view>& slot) {
            if (slot) return false;  // a repeated attribute makes the file invalid
            slot = value;
            return true;
        };
        if (name == "width" && !set(width)) return std::nullopt;
        if (name == "height" && !set(height)) return std::nullopt;
        if (name == "viewBox" && !set(viewBox)) return std::nullopt;
        if (name == "xmlns") svgNamespace = value == "http://www.w3.org/2000/svg";
    }
    if (!svgNamespace) return std::nullopt;
    if (width && height) {
        auto w = PixelLength(*width), h = PixelLength(*height);
        if (!w || !h) return std::nullopt;
        return Vec2(static_cast<float>(*w), static_cast<float>(*h));
    }
    if (!width && !height && viewBox) return ViewBoxSize(*viewBox);
    return std::nullopt;
}

bool SvgIntrinsicSize(const std::string& file, Vec2& size) {
    namespace fs = std::filesystem;
    struct Cached {
        fs::file_time_type written;
        uintmax_t bytes = 0;
        bool ok = false;
        Vec2 size;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Cached> cache;

    std::error_code ec1, ec2;
    Cached now;
    now.written = fs::last_write_time(file, ec1);
    now.bytes = fs::file_size(file, ec2);
    if (ec1 || ec2) return SvgIntrinsicSizeByLibrsvg(file, size);  // missing: librsvg logs why
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(file);
        if (it != cache.end() && it->second.written == now.written && it->second.bytes == now.bytes) {
            if (it->second.ok) size = it->second.size;
            return it->second.ok;
        }
    }
    // The root tag of our art fits well within the first few kilobytes.
    char head[4096];
    size_t got = 0;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    if (auto fast = SvgRootElementSize(std::string_view(head, got))) {
        now.ok = true;
        now.size = *fast;
    } else {
        now.ok = SvgIntrinsicSizeByLibrsvg(file, now.size);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        cache[file] = now;
    }
    if (now.ok) size = now.size;
    return now.ok;
}


std::pair<int, int> SvgRasterSize(Vec2 size, float scale) {
    return {std::max(1, static_cast<int>(std::lround(size.x * scale))),
            std::max(1, static_cast<int>(std::lround(size.y * scale)))};
}

void UnpremultiplyArgb32(uint32_t* px, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = px[i];
        uint32_t a = p >> 24;
        if (a == 0) {
            px[i] = 0;
            continue;
        }
        if (a == 255) continue;
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        px[i] = a << 24 | un((p >> 16) & 0xff) << 16 | un((p >> 8) & 0xff) << 8 | un(p & 0xff);
    }
}

bool LoadImagePixels(const std::string& file, RasterImage& out) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        spdlog::error("Image {}: {}", file, IMG_GetError());
        return false;
    }
    // An RGBA PNG (all baked art) comes as R, G, B, A bytes: swapped into ARGB words in one pass,
    // instead of a converted copy and a second copy into the image, each a fresh full-size buffer.
    SDL_Surface* s = loaded->format->format == SDL_PIXELFORMAT_ABGR8888
                         ? loaded
                         : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) {
        SDL_FreeSurface(loaded);
        return false;
    }
    out.width = s->w;
    out.height = s->h;
    out.argb.resize(static_cast<size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        uint32_t* dst = &out.argb[static_cast<size_t>(y) * s->w];
        if (s == loaded) {
            for (int x = 0; x < s->w; ++x) {
                const uint32_t p = row[x];  // 0xAABBGGRR
                dst[x] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
            }
        } else {
            std::memcpy(dst, row, static_cast<size_t>(s->w) * 4);
        }
    }
    if (s != loaded) SDL_FreeSurface(s);
    SDL_FreeSurface(loaded);
    return true;
}

}  // namespace engine
