/*
 * Strict whole-number reading, byte-limited cutting of UTF-8 text, and loading of render textures
 * that callers with the same path share. The two text functions keep no state; the texture loader
 * remembers what it handed out in a function-local map of weak pointers.
 */
#include "services/ServiceSupport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>

#include "platform/device/Log.h"
#include "platform/core/Assets.h"
#include "platform/ui/Ui.h"

namespace TORVALE {

bool ParseWholeNumber(const std::string& text, int& out) {
    std::size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == n) return false;
    long long value = 0;
    for (; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value never nears the long long limit however long the text
        // is. The bound is one above INT_MAX because "-2147483648" has that magnitude before its
        // sign is applied.
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    // out is written on success only; after a false return the caller's number is unchanged.
    out = static_cast<int>(value);
    return true;
}

std::string CapText(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    // Back over continuation bytes (10xxxxxx) to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // With "aé" (61 C3 A9) and maxBytes 2, end moves from A9 back to C3, and the result is "a".
    return text.substr(0, end);
}

std::shared_ptr<engine::RenderTexture> LoadRenderTexture(const std::string& resourcePath) {
    // Weak entries do not keep a texture alive: once its last holder lets go, the next call reads
    // the asset again.
    static std::map<std::string, std::weak_ptr<engine::RenderTexture>> shared;
    if (auto existing = shared[resourcePath].lock()) return existing;
    std::string why;
    auto asset = engine::Assets::Load<engine::JsonAsset>(resourcePath, &why);
    if (!asset) {
        engine::Log::Error("Render texture '{}' cannot be read: {}", resourcePath, why);
        return nullptr;
    }
    auto texture = std::make_shared<engine::RenderTexture>();
    texture->resourcePath = resourcePath;
    const auto& fields = asset->value.contains("fields") ? asset->value["fields"] : asset->value;
    // Bounded so that a damaged asset cannot ask for gigabytes of pixels.
    texture->width = engine::JsonInt(fields, "width", asset->file, texture->width, 1, 4096);
    texture->height = engine::JsonInt(fields, "height", asset->file, texture->height, 1, 4096);
    texture->rgba.assign(static_cast<size_t>(texture->width) * texture->height * 4, 0);
    shared[resourcePath] = texture;
    return texture;
}

}  // namespace TORVALE
