/*
 * Turns strings into cached textures and draws them as tinted quads, and finds the size and line
 * breaks at which a text fits a box. Measuring and drawing share one path, which builds a key from
 * whatever changes the pixels, looks it up, and on a miss picks a face, renders the fill and the
 * optional outline, and stores both. Layout has a cache of its own and measures with the font
 * alone, making no textures. Both caches build their keys in the same buffer, so neither path may
 * call the other between building a key and storing under it. The frame counter, advanced once a
 * frame, dates each use so that idle strings can be freed. Fallback faces are shared by the whole
 * process, and a generation number tells each renderer when to load them again.
 */
#include "platform/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "platform/render/RenderDevice.h"
#include "platform/render/Texture.h"

namespace engine {
namespace {
constexpr const char* kQuicksandDir = "/usr/share/fonts/truetype/quicksand/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr uint64_t kKeepFrames = 180;  // about 3 s at 60 fps

// `generation` goes up with each change of the paths. A renderer compares it with the number it
// last applied, so no list of renderers is needed.
struct Fallbacks {
    std::string bold, regular;
    uint64_t generation = 0;
};
Fallbacks& SharedFallbacks() {
    static Fallbacks f;
    return f;
}

// Next code point of UTF-8 text; malformed bytes read as themselves.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    // The lead byte tells how many continuation bytes follow, and each adds six bits. E3 81 82 has
    // extra = 2 and goes 0x3, 0xC1, 0x3042.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    // Stops at the end of the text or at the first byte that is no continuation, which is left for
    // the next call. At least one byte is consumed per call, so callers' loops end, but `i` must
    // be inside the text on entry.
    for (; extra > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; --extra)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

// The closing '|' keeps neighbouring numbers apart: 1 then 23 gives "1|23|", 12 then 3 gives
// "12|3|". A 64-bit value needs at most 20 characters, so the buffer is large enough.
void AppendInt(std::string& s, long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
    s.push_back('|');
}
}  // namespace

// Fonts opened from one file, one per size and outline. They are closed by the TextRenderer
// destructor, not by this struct, so dropping a Face elsewhere would leak them.
struct TextRenderer::Face {
    std::string name, file;
    std::map<std::pair<int, int>, TTF_Font*> sized;  // (size, outline)
};

// One rendered string, owner of its textures. The outline texture has its own size (ow, oh),
// larger than the fill's. The sizes must not change once the entry is stored, as Bytes() is added
// to the statistics then and subtracted again on eviction.
struct TextRenderer::Entry {
    SDL_Texture* fill = nullptr;
    SDL_Texture* outline = nullptr;
    int w = 0, h = 0, ow = 0, oh = 0, outlinePx = 0;
    uint64_t lastUsed = 0;
    size_t Bytes() const { return 4 * (static_cast<size_t>(w) * h + static_cast<size_t>(ow) * oh); }
    uint64_t revision = NewTextureRevision();  // both textures keep their pixels for life
    ~Entry() {
        if (fill) SDL_DestroyTexture(fill);
        if (outline) SDL_DestroyTexture(outline);
    }
};

TextRenderer::TextRenderer(RenderDevice& device) : device_(device) {
    // SDL_ttf may already be running for someone else; ownsTtf_ makes the destructor shut it down
    // only if it was started here.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) spdlog::error("Text: {}", TTF_GetError());
        else ownsTtf_ = true;
    }
    key_.reserve(256);
    // Loaded first so that it takes id 0, the default of TextStyle::font.
    LoadFont("Quicksand-Bold");
}

TextRenderer::~TextRenderer() {
    // Fonts have to be closed while SDL_ttf is still running, so TTF_Quit comes last.
    entries_.clear();
    for (auto& f : faces_)
        for (auto& [k, font] : f->sized) TTF_CloseFont(font);
    faces_.clear();
    if (ownsTtf_) TTF_Quit();
}

// Ids are indices into faces_, which never shrinks before destruction, so they stay valid. A face
// is stored under the name asked for, even when a substitute file was opened, so asking again
// finds it without another search. A failure is not remembered and is tried afresh.
FontId TextRenderer::LoadFont(const std::string& nameOrPath) {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->name == nameOrPath) return static_cast<FontId>(i);
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> candidates;
    if (nameOrPath.find('/') != std::string::npos) candidates.push_back(nameOrPath);
    else candidates.push_back(kQuicksandDir + nameOrPath + ".ttf");
    bool bold = nameOrPath.find("Bold") != std::string::npos;
    // For "Quicksand-Bold" the order is the Quicksand file, DejaVu Sans Bold, then DejaVu Sans.
    // The regular face is last in either case, for systems without the bold one.
    candidates.push_back(bold ? kDejaVuBold : kDejaVu);
    candidates.push_back(kDejaVu);
    for (const auto& file : candidates) {
        if (!fs::is_regular_file(file, ec)) continue;
        TTF_Font* probe = TTF_OpenFont(file.c_str(), 16);
        if (!probe) continue;
        auto face = std::make_unique<Face>();
        face->name = nameOrPath;
        face->file = file;
        // The font opened as a test is kept as the face's size 16 without outline, so it is closed
        // with the others.
        face->sized[{16, 0}] = probe;
        if (file != candidates.front()) spdlog::warn("Font {} not found, using {}", nameOrPath, file);
        faces_.push_back(std::move(face));
        return static_cast<FontId>(faces_.size() - 1);
    }
    spdlog::error("Font {}: no font file could be opened", nameOrPath);
    return -1;
}

void TextRenderer::SetFallbackFaces(const std::string& boldPath, const std::string& regularPath) {
    Fallbacks& f = SharedFallbacks();
    // Setting the same paths again must not raise the generation, or every renderer would throw
    // its caches away for nothing.
    if (f.bold == boldPath && f.regular == regularPath) return;
    f.bold = boldPath;
    f.regular = regularPath;
    f.generation++;
}

void TextRenderer::UseFallbacks() {
    const Fallbacks& f = SharedFallbacks();
    if (fallbackGeneration_ == f.generation) return;
    fallbackGeneration_ = f.generation;
    // Cache keys hold the font asked for, not the fallback really used, so strings cached under
    // the old fallbacks would otherwise still be found.
    Clear();
    auto open = [&](const std::string& path) -> FontId {
        if (path.empty()) return -1;
        std::error_code ec;
        // Checked here because LoadFont would quietly put DejaVu Sans in place of a missing file,
        // hiding that the script cannot be shown.
        if (!std::filesystem::is_regular_file(path, ec)) {
            spdlog::error("Font {} is missing: its script will show as boxes", path);
            return -1;
        }
        return LoadFont(path);
    };
    fallbackBold_ = open(f.bold);
    fallbackRegular_ = open(f.regular);
    // One fallback serves for both weights when the other is absent. After these two lines both
    // are set or neither is, which is why FaceFor tests just the bold one.
    if (fallbackRegular_ < 0) fallbackRegular_ = fallbackBold_;
    if (fallbackBold_ < 0) fallbackBold_ = fallbackRegular_;
}

// Picks one face for the whole string: a single missing glyph moves all of it to the fallback, so
// a line never mixes two designs.
FontId TextRenderer::FaceFor(std::string_view text, FontId font, int size) {
    if (fallbackBold_ < 0) return font;
    auto* ttf = static_cast<TTF_Font*>(SizedFont(font, size, 0));
    if (!ttf) return font;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = NextCodePoint(text, i);
        // ASCII and the no-break space never trigger a fallback, so plain English text skips the
        // glyph lookups.
        if (cp >= 0x80 && cp != 0xA0 && !TTF_GlyphIsProvided32(ttf, cp))
            return FontFile(font).find("Bold") != std::string::npos ? fallbackBold_ : fallbackRegular_;
    }
    return font;
}

const std::string& TextRenderer::FontFile(FontId font) const {
    static const std::string none;
    return font >= 0 && font < static_cast<FontId>(faces_.size()) ? faces_[font]->file : none;
}

// Opens each (size, outline) pair on first use and keeps it until the renderer is destroyed. The
// outline is a setting of the font object, so outlined and plain text use separate ones. Null for
// an id out of range, such as the -1 of a failed LoadFont, or when the file does not open.
void* TextRenderer::SizedFont(FontId font, int size, int outline) {
    if (font < 0 || font >= static_cast<FontId>(faces_.size())) return nullptr;
    Face& f = *faces_[font];
    auto it = f.sized.find({size, outline});
    if (it != f.sized.end()) return it->second;
    TTF_Font* ttf = TTF_OpenFont(f.file.c_str(), size);
    if (!ttf) return nullptr;
    TTF_SetFontOutline(ttf, outline);
    f.sized[{size, outline}] = ttf;
    return ttf;
}

// Returns the cached entry for this text and style, rendering it on a miss. The pointer belongs to
// entries_ and lasts until the entry is evicted or cleared, so it should not be kept across calls.
// Null for empty text or on failure, and a failure is not cached.
TextRenderer::Entry* TextRenderer::Render(std::string_view text, const TextStyle& style, int wrapWidth) {
    if (text.empty()) return nullptr;
    // Must come before the lookup, as it may empty the cache.
    UseFallbacks();
    if (text.size() > kMaxTextBytes) {
        // SDL_ttf's wrapping grows faster than the length (30 000 bytes took 1.6 s): a string that
        // came from outside must not stall the frame, so only its start is drawn.
        std::size_t end = kMaxTextBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        // `end` was moved back to the start of a character: with a three-byte one at bytes 1023 to
        // 1025, byte 1024 is a continuation, so the cut falls at 1023.
        text = text.substr(0, end);
    }
    // Rounding lets nearby sizes share a texture: 31.6 and 32.4 both render at 32.
    int size = std::clamp(static_cast<int>(std::lround(style.pixelSize)), 1, 512);
    int outline = std::clamp(static_cast<int>(std::lround(style.outline)), 0, 64);
    int align = style.hAlign == HAlign::Left ? TTF_WRAPPED_ALIGN_LEFT
                : style.hAlign == HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_CENTER;
    // Colours, shadow and vertical alignment are left out of the key because they are applied when
    // drawing.
    key_.clear();
    AppendInt(key_, style.font);
    AppendInt(key_, size);
    AppendInt(key_, outline);
    AppendInt(key_, wrapWidth);
    AppendInt(key_, align);
    key_.append(text);
    auto it = entries_.find(key_);
    if (it != entries_.end()) {
        stats_.hits++;
        it->second->lastUsed = frame_;
        return it->second.get();
    }
    stats_.misses++;
    const FontId face = FaceFor(text, style.font, size);
    auto* fillFont = static_cast<TTF_Font*>(SizedFont(face, size, 0));
    if (!fillFont || !device_.NativeRenderer()) return nullptr;
    std::string utf8(text);  // SDL_ttf wants a terminated string
    const SDL_Color white{255, 255, 255, 255};
    auto make = [&](TTF_Font* font, int wrapAt, int& w, int& h) -> SDL_Texture* {
        // Set before each render, since the font object is shared by strings of different
        // alignment.
        TTF_SetFontWrappedAlign(font, align);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), white, wrapAt);
        if (!s) return nullptr;
        SDL_Texture* t = device_.TextureFromSurface(s);
        w = s->w;
        h = s->h;
        SDL_FreeSurface(s);
        return t;
    };
    auto e = std::make_unique<Entry>();
    e->fill = make(fillFont, wrapWidth, e->w, e->h);
    if (!e->fill) return nullptr;
    if (outline > 0)
        if (auto* of = static_cast<TTF_Font*>(SizedFont(face, size, outline))) {
            // Its lines are wider by the outline on each side: wrapped at the fill's width it
            // would break where the fill does not.
            e->outline = make(of, wrapWidth > 0 ? wrapWidth + 2 * outline : 0, e->ow, e->oh);
            // Draw shifts the outline texture by this much so that it surrounds the fill.
            e->outlinePx = outline;
        }
    e->lastUsed = frame_;
    Entry* raw = e.get();
    // A 100 x 40 fill with a 104 x 44 outline adds 4 * (4000 + 4576) = 34304 bytes.
    stats_.bytes += e->Bytes();
    entries_.emplace(key_, std::move(e));
    stats_.cached = static_cast<int>(entries_.size());
    return raw;
}

// Renders the string to learn its size, so a later Draw with the same style and wrap width finds
// it cached. The size is the fill's, without outline or shadow.
Vec2 TextRenderer::Measure(std::string_view text, const TextStyle& style, float wrapWidth) {
    // At least 1, because a wrap width of 0 means breaking at newlines alone.
    int wrap = style.wrap ? std::max(1, static_cast<int>(wrapWidth)) : 0;
    Entry* e = Render(text, style, wrap);
    return e ? Vec2{static_cast<float>(e->w), static_cast<float>(e->h)} : Vec2{0, 0};
}

void TextRenderer::Draw(std::string_view text, const TextStyle& style, ScreenRect rect) {
    // Tested before Render, so a call outside a frame neither renders nor counts as a use.
    if (!device_.InFrame()) return;
    int wrap = style.wrap ? std::max(1, static_cast<int>(rect.w)) : 0;
    Entry* e = Render(text, style, wrap);
    if (!e) return;
    float x = style.hAlign == HAlign::Left    ? rect.x
              : style.hAlign == HAlign::Right ? rect.x + rect.w - e->w
                                              : rect.x + (rect.w - e->w) * 0.5f;
    // y points up: Bottom puts the text's lower edge at rect.y, Top puts its upper edge at rect.y
    // + rect.h. Text larger than the rect sticks out on the side away from its alignment, or on
    // both when centred.
    float y = style.vAlign == VAlign::Bottom ? rect.y
              : style.vAlign == VAlign::Top  ? rect.y + rect.h - e->h
                                             : rect.y + (rect.h - e->h) * 0.5f;
    // Whole pixels keep glyphs crisp with nearest sampling.
    x = std::round(x);
    y = std::round(y);
    Texture fill{e->fill, e->w, e->h, {}, 1, e->revision};
    Texture outline{e->outline, e->ow, e->oh, {}, 1, e->revision};
    auto quad = [](float qx, float qy, int w, int h) { return RectToAffine({qx, qy, float(w), float(h)}); };
    Renderer2D& r = device_.Draw();
    float o = static_cast<float>(e->outlinePx);
    // Drawn first so that it lies beneath. With an outline, the outline's texture casts the
    // shadow, since it is the wider shape; its offset is rounded to stay on whole pixels.
    if (style.shadowOffset.x != 0 || style.shadowOffset.y != 0) {
        float sx = x + std::round(style.shadowOffset.x), sy = y + std::round(style.shadowOffset.y);
        if (e->outline) r.DrawQuad(&outline, quad(sx - o, sy - o, e->ow, e->oh), ScreenRect::Unit(), style.shadowColor);
        else r.DrawQuad(&fill, quad(sx, sy, e->w, e->h), ScreenRect::Unit(), style.shadowColor);
    }
    // The outline goes under the fill and starts `o` pixels further left and down: with an outline
    // of 2 and the fill at x = 50, it starts at 48.
    if (e->outline) r.DrawQuad(&outline, quad(x - o, y - o, e->ow, e->oh), ScreenRect::Unit(), style.outlineColor);
    r.DrawQuad(&fill, quad(x, y, e->w, e->h), ScreenRect::Unit(), style.color);
}

namespace {
// Gives at least one line, even for empty text, and keeps empty ones: "a\n" becomes "a" and "".
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1) lines.emplace_back(text.substr(start, nl - start));
    lines.emplace_back(text.substr(start));
    return lines;
}

// Where a line may break: each piece ends at a space (which goes) or after a Chinese or Japanese
// character. Korean breaks between words, as it is written with spaces; a Korean word wider than
// the line may still break between its syllables.
struct Piece {
    std::string text;
    // The space itself is not in `text`; Layout puts it back when the piece joins the line before
    // it and drops it at a line break.
    bool spaceBefore = false;
    // True if the piece holds any Hangul, which allows Layout to split it when it is wider than
    // the box.
    bool hangul = false;
};

// Every code point in these ranges takes three bytes in UTF-8, which is why BreakPieces tests for
// that length first.
bool IsHangul(uint32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) || (cp >= 0xA960 && cp <= 0xA97F) ||
           (cp >= 0xAC00 && cp <= 0xD7FF);
}

// The characters of `piece`, each a piece of its own (the first keeps the space before it).
std::vector<Piece> SplitCharacters(const Piece& piece) {
    std::vector<Piece> out;
    for (size_t i = 0; i < piece.text.size();) {
        const unsigned char c = static_cast<unsigned char>(piece.text[i]);
        // Limited to the bytes left, so a character cut off at the end is still taken as a piece.
        const size_t n = std::min<size_t>(c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4, piece.text.size() - i);
        out.push_back({piece.text.substr(i, n), out.empty() && piece.spaceBefore, false});
        i += n;
    }
    return out;
}
// "Sub-Boom now" gives "Sub-", "Boom" and "now", the last with spaceBefore set. A run of spaces
// counts as one, and trailing spaces vanish.
std::vector<Piece> BreakPieces(std::string_view line) {
    std::vector<Piece> pieces;
    Piece cur;
    bool space = false;
    auto flush = [&] {
        if (!cur.text.empty()) pieces.push_back(std::move(cur));
        cur = Piece{};
    };
    for (size_t i = 0; i < line.size();) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n = std::min(n, line.size() - i);
        uint32_t cp = c;
        // Three-byte characters are decoded in full, as the ranges tested below lie among them.
        // For other lengths `cp` stays the lead byte, so four-byte characters do not break as CJK.
        if (n == 3) cp = (c & 0x0F) << 12 | (line[i + 1] & 0x3F) << 6 | (line[i + 2] & 0x3F);
        if (c == ' ') {
            flush();
            space = true;
        } else {
            // Ideographs and kana break between any two; punctuation stays on its line.
            const bool hangul = n == 3 && IsHangul(cp);
            const bool cjk = n == 3 && cp >= 0x2E80 && cp <= 0xD7FF && !(cp >= 0x3000 && cp <= 0x303F) && !hangul;
            // Ends the run before an ideograph, so Latin letters directly ahead of it form a piece
            // of their own.
            if (cjk) flush();
            if (cur.text.empty()) cur.spaceBefore = space;
            space = false;
            cur.hangul = cur.hangul || hangul;
            cur.text.append(line.substr(i, n));
            // A compound may break after its hyphen ("Sub-" / "Boom"), the hyphen staying put.
            if (cjk || (c == '-' && cur.text.size() > 1 && i + 1 < line.size() && line[i + 1] != ' ')) flush();
        }
        i += n;
    }
    flush();
    return pieces;
}
}  // namespace

// Size of a block of lines by font metrics, without rendering. Empty lines add no width but do
// count as rows. With 2 rows, a line skip of 40, a font height of 44 and an outline of 3, the
// height is max(80, 84) + 6 = 90.
Vec2 TextRenderer::LineBlock(const std::vector<std::string>& lines, FontId font, int size, int outline) {
    auto* f = static_cast<TTF_Font*>(SizedFont(font, size, 0));
    if (!f) return {0, 0};
    int widest = 0;
    for (const auto& l : lines) {
        int w = 0, h = 0;
        if (!l.empty() && TTF_SizeUTF8(f, l.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    }
    const int lineSkip = TTF_FontLineSkip(f), height = TTF_FontHeight(f);
    const float rows = static_cast<float>(lines.size());
    return {static_cast<float>(widest + 2 * outline), std::max(rows * lineSkip, (rows - 1) * lineSkip + height) + 2.0f * outline};
}

// The reference points into layouts_: it survives later insertions but not a clearing of the map,
// which Clear or a later Layout call can cause, so copy what must last. style.wrap and the
// alignments play no part in the result.
const TextLayout& TextRenderer::Layout(std::string_view text, const TextStyle& style, Vec2 box, float floorPixels) {
    if (text.size() > kMaxTextBytes) {
        std::size_t end = kMaxTextBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text = text.substr(0, end);
    }
    // The 0.01 absorbs float noise: a floor of 18.005 stays 18, while 18.3 becomes 19.
    const int floorSize = std::clamp(static_cast<int>(std::ceil(floorPixels - 0.01f)), 1, 512);
    const int wanted = std::max(floorSize, std::clamp(static_cast<int>(std::lround(style.pixelSize)), 1, 512));
    // The outline grows with the size, as the scene renderer draws it.
    const float outlineShare = style.pixelSize > 0 ? style.outline / style.pixelSize : 0;
    // With a size of 40 and an outline of 4 the share is 0.1, so size 20 gets 2. At size 4 it
    // would round to 0, and the minimum of 1 keeps the outline visible.
    auto outlineAt = [&](int size) { return style.outline > 0 ? std::max(1, static_cast<int>(std::lround(size * outlineShare))) : 0; };
    key_.clear();
    AppendInt(key_, style.font);
    AppendInt(key_, wanted);
    AppendInt(key_, floorSize);
    AppendInt(key_, outlineAt(wanted));
    AppendInt(key_, std::lround(box.x));
    AppendInt(key_, std::lround(box.y));
    key_.append(text);
    if (auto it = layouts_.find(key_); it != layouts_.end()) return it->second;
    // Boxes that change size make new keys all the time; dropping everything past this count
    // bounds the map.
    if (layouts_.size() > 4096) layouts_.clear();

    TextLayout out;
    // Measured in the face the text will be drawn in (a fallback for scripts the face lacks).
    UseFallbacks();
    TextStyle drawn = style;
    drawn.font = FaceFor(text, style.font, wanted);
    const std::vector<std::string> lines = SplitLines(text);
    // Half a pixel of tolerance, since text is measured in whole pixels and the box may have a
    // fraction.
    auto fitsBox = [&](Vec2 s) { return s.x <= box.x + 0.5f && s.y <= box.y + 0.5f; };
    for (int size = wanted;;) {
        Vec2 s = LineBlock(lines, drawn.font, size, outlineAt(size));
        if (fitsBox(s) || size == floorSize) {
            out = {std::string(text), static_cast<float>(size), s, fitsBox(s)};
            if (out.fits || size == floorSize) break;
        }
        // Widths grow about with the size: jump close, then step down.
        int guess = s.x > 0 && s.y > 0 ? static_cast<int>(size * std::min(box.x / s.x, box.y / s.y)) : size - 1;
        // Say the box is 150 wide and the text 200 at size 40, its height fitting: the guess is
        // 30. If it is still 151 wide there, the next is 29. The limit of size - 1 makes each pass
        // smaller, so the loop ends at the floor at the latest.
        size = std::max(floorSize, std::min(size - 1, guess));
    }
    if (!out.fits) {
        const int outline = outlineAt(floorSize);
        auto* f = static_cast<TTF_Font*>(SizedFont(drawn.font, floorSize, 0));
        std::vector<std::string> wrapped;
        bool wordTooWide = false;
        for (const auto& line : lines) {
            std::string cur;
            auto widerThanBox = [&](const std::string& s) {
                int w = 0, h = 0;
                if (f) TTF_SizeUTF8(f, s.c_str(), &w, &h);
                return w + 2 * outline > box.x + 0.5f;
            };
            // Fills lines greedily: a piece joins the current line while the result fits,
            // otherwise that line is finished and the piece starts the next. The first piece is
            // taken however wide it is, or an oversized word would never be placed.
            auto place = [&](const Piece& p) {
                std::string joined = cur.empty() ? p.text : cur + (p.spaceBefore ? " " : "") + p.text;
                if (cur.empty() || !widerThanBox(joined)) {
                    cur = std::move(joined);
                } else {
                    wrapped.push_back(std::move(cur));
                    cur = p.text;
                }
                if (f && cur == p.text && widerThanBox(p.text)) wordTooWide = true;
            };
            for (const Piece& p : BreakPieces(line)) {
                // A Korean word that fits the box stays whole and moves to the next line if need
                // be; a wider one is placed syllable by syllable, beginning on the current line.
                if (p.hangul && f && widerThanBox(p.text)) {
                    for (const Piece& syllable : SplitCharacters(p)) place(syllable);
                } else {
                    place(p);
                }
            }
            // Also added when empty, so a blank line in the source keeps its row.
            wrapped.push_back(std::move(cur));
        }
        std::string joined;
        for (size_t i = 0; i < wrapped.size(); ++i) joined += (i ? "\n" : "") + wrapped[i];
        Vec2 s = LineBlock(wrapped, drawn.font, floorSize, outline);
        out = {std::move(joined), static_cast<float>(floorSize), s, fitsBox(s) && !wordTooWide};
    }
    return layouts_.emplace(key_, std::move(out)).first->second;
}

void TextRenderer::EndFrame() {
    // The number that entries used in this frame carry in lastUsed; the budget pass below spares
    // them by it.
    const uint64_t drawn = frame_++;
    auto erase = [&](auto it) {
        stats_.bytes -= it->second->Bytes();
        return entries_.erase(it);
    };
    // Sweeping every 60 frames keeps the cost low; an unused string therefore goes 181 to 240
    // frames after its last use.
    if (frame_ % 60 == 0)
        for (auto it = entries_.begin(); it != entries_.end();)
            it = frame_ - it->second->lastUsed > kKeepFrames ? erase(it) : std::next(it);
    if (stats_.bytes > kBudgetBytes) {
        // Strings used this frame are not candidates, so the total can stay above the budget when
        // one frame needs that much. Erasing from an unordered_map leaves the other iterators
        // collected here valid.
        std::vector<decltype(entries_)::iterator> idle;
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second->lastUsed != drawn) idle.push_back(it);
        std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second->lastUsed < b->second->lastUsed; });
        for (auto it : idle) {
            if (stats_.bytes <= kBudgetBytes) break;
            erase(it);
        }
    }
    stats_.cached = static_cast<int>(entries_.size());
}

// Frees the textures and forgets the layouts, so entry pointers and layout references obtained
// earlier are dead. Faces and their ids stay, and the hit and miss counts go on.
void TextRenderer::Clear() {
    entries_.clear();
    layouts_.clear();
    stats_.cached = 0;
    stats_.bytes = 0;
}

}  // namespace engine
