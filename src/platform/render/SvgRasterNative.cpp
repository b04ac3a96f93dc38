// The native rasteriser: librsvg draws the SVG into a cairo surface. librsvg is loaded at the first
// SVG drawn or measured by it (see LazyLibrary.h): a run whose art is all baked never loads it.
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <spdlog/spdlog.h>

#include <cstring>

#include "platform/device/LazyLibrary.h"
#include "platform/render/SvgRaster.h"

namespace engine {
namespace {

// Each function called through Rsvg() has to be in this list. The list is expanded once to declare
// the pointers and once to look them up, so the two cannot drift apart.
#define LOOPROOM_RSVG_FUNCTIONS(X)                                                                   \
    X(cairo_create) X(cairo_destroy) X(cairo_format_stride_for_width) X(cairo_image_surface_create_for_data) \
    X(cairo_surface_destroy) X(cairo_surface_flush) X(cairo_surface_status) X(g_error_free)           \
    X(g_object_unref) X(rsvg_handle_get_intrinsic_dimensions) X(rsvg_handle_get_intrinsic_size_in_pixels) \
    X(rsvg_handle_new_from_file) X(rsvg_handle_render_document)

// decltype(&::name) takes a pointer's type from the headers without using the function itself, so
// a call through it is type-checked as usual yet needs nothing linked.
struct Librsvg {
#define LOOPROOM_RSVG_POINTER(name) decltype(&::name) name = nullptr;
    LOOPROOM_RSVG_FUNCTIONS(LOOPROOM_RSVG_POINTER)
#undef LOOPROOM_RSVG_POINTER
    std::string error;
};

Librsvg Load() {
    // librsvg brings cairo, GObject and GLib, where the cairo_ and g_ functions are found.
    LazyLibrary lib = OpenLazyLibrary({"librsvg-2.so." + std::to_string(LIBRSVG_MAJOR_VERSION)});
    Librsvg out;
#define LOOPROOM_RSVG_RESOLVE(name) out.name = reinterpret_cast<decltype(&::name)>(lib.Symbol(#name));
    LOOPROOM_RSVG_FUNCTIONS(LOOPROOM_RSVG_RESOLVE)
#undef LOOPROOM_RSVG_RESOLVE
    if (!lib.Loaded()) out.error = "librsvg is not available (" + lib.error + ")";
    return out;
}

// Null, logged once, when librsvg cannot be loaded.
const Librsvg* Rsvg() {
    // A static local is initialised once, even with several threads arriving together, so a failed
    // load is neither retried nor logged again.
    static const Librsvg lib = [] {
        Librsvg l = Load();
        if (!l.error.empty()) spdlog::error("SVG drawing: {}", l.error);
        return l;
    }();
    return lib.error.empty() ? &lib : nullptr;
}

// Owns one reference to the handle and drops it on scope exit, which covers the early returns in
// RasterizeSvg.
struct Svg {
    RsvgHandle* handle = nullptr;
    ~Svg() {
        // Rsvg() needs no null check here: Open sets the handle through Rsvg(), so a handle proves
        // the library loaded.
        if (handle) Rsvg()->g_object_unref(handle);
    }
};

bool Open(const std::string& file, Svg& svg) {
    if (!Rsvg()) return false;
    // librsvg allocates the error on failure and leaves it to the caller, hence g_error_free once
    // the message is logged.
    GError* error = nullptr;
    svg.handle = Rsvg()->rsvg_handle_new_from_file(file.c_str(), &error);
    if (!svg.handle) {
        spdlog::error("SVG {}: {}", file, error ? error->message : "cannot read");
        if (error) Rsvg()->g_error_free(error);
        return false;
    }
    return true;
}

// Tries the size in pixels first, which librsvg refuses for percentages, then falls back to the
// viewBox. A document with no width or height and a viewBox of "0 0 64 32" measures 64 x 32. An
// empty or negative size counts as none.
bool Size(RsvgHandle* h, Vec2& size) {
    gdouble w = 0, hh = 0;
    if (Rsvg()->rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) && w > 0 && hh > 0) {
        size = {static_cast<float>(w), static_cast<float>(hh)};
        return true;
    }
    gboolean hasW, hasH, hasViewBox;
    RsvgLength lw, lh;
    RsvgRectangle vb;
    Rsvg()->rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasViewBox, &vb);
    if (hasViewBox && vb.width > 0 && vb.height > 0) {
        size = {static_cast<float>(vb.width), static_cast<float>(vb.height)};
        return true;
    }
    return false;
}

bool LibrsvgSize(const std::string& file, Vec2& size) {
    Svg svg;
    return Open(file, svg) && Size(svg.handle, size);
}

}  // namespace

bool SvgIntrinsicSizeByLibrsvg(const std::string& file, Vec2& size) { return LibrsvgSize(file, size); }

// `out` is written after a successful draw and is untouched on failure, while `intrinsicSize` is
// filled as soon as the size is known, even if drawing then fails.
bool RasterizeSvg(const std::string& file, float scale, RasterImage& out, Vec2* intrinsicSize) {
    Svg svg;
    if (!Open(file, svg)) return false;
    Vec2 size;
    if (!Size(svg.handle, size)) {
        spdlog::error("SVG {}: no size or viewBox", file);
        return false;
    }
    if (intrinsicSize) *intrinsicSize = size;
    const auto [w, h] = SvgRasterSize(size, scale);
    // cairo draws straight into the image's words (ARGB32 rows of w * 4 bytes are a valid stride),
    // so no second copy of a raster that may be megabytes exists.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    // The surface borrows the memory of `pixels`, so the vector must not be resized or moved until
    // the surface is destroyed below.
    cairo_surface_t* surface = Rsvg()->cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    // cairo reports failure through a surface in an error state, not a null pointer, so the status
    // is asked for and even a failed surface is destroyed.
    if (Rsvg()->cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w) != w * 4 ||
        Rsvg()->cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        spdlog::error("SVG {}: no {}x{} surface", file, w, h);
        Rsvg()->cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = Rsvg()->cairo_create(surface);
    // The viewport does the scaling: librsvg fits the document into these whole pixels, so `scale`
    // is not applied to the cairo context as well.
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    GError* error = nullptr;
    bool ok = Rsvg()->rsvg_handle_render_document(svg.handle, cr, &viewport, &error);
    if (!ok) {
        spdlog::error("SVG {}: {}", file, error ? error->message : "cannot draw");
        if (error) Rsvg()->g_error_free(error);
    }
    Rsvg()->cairo_destroy(cr);
    // Pending drawing has to reach the memory before the words are read directly, so the flush
    // comes ahead of the conversion.
    Rsvg()->cairo_surface_flush(surface);
    Rsvg()->cairo_surface_destroy(surface);
    if (ok) {
        UnpremultiplyArgb32(pixels.data(), pixels.size());
        out.width = w;
        out.height = h;
        out.argb = std::move(pixels);
    }
    return ok;
}

}  // namespace engine
