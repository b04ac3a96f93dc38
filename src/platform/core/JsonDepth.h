// nlohmann's parser keeps its own stack, but dump, copy and comparison recurse once per level, so
// text nested a hundred thousand deep parses and then overflows the stack wherever it is used.
// Readers of JSON refuse text nested deeper than any file of ours before parsing it.
#pragma once
#include <string_view>

namespace engine {

inline constexpr int kMaxJsonDepth = 256;

// Whether no array or object in `text` lies deeper than `maxDepth` levels. Brackets inside
// strings do not count; the text need not be valid JSON (the parser judges that).
inline bool JsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace engine
