// The Sprite loader: "Art/UI/button" names resources/Art/UI/button.svg (or .png). The native size
// is the SVG's own size in user units, taken as reference pixels (100 a world unit); for a PNG its
// pixel size.
#include "platform/core/Assets.h"
#include "platform/core/Registry.h"
#include "platform/render/SvgRaster.h"

namespace engine {
namespace {

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

detail::StaticRegistration g_spriteLoader([] {
    Assets::RegisterLoader<Sprite>([](const std::string& rp, std::string* err) -> std::shared_ptr<void> {
        // A path may name its file with or without the extension.
        std::string file = Assets::Resolve(rp, {".svg", ".png", ""});
        if (file.empty()) {
            *err = "no sprite (.svg or .png) at resource path '" + rp + "'";
            return nullptr;
        }
        auto s = std::make_shared<Sprite>();
        s->resourcePath = rp;
        s->file = file;
        if (EndsWith(file, ".svg")) {
            Vec2 size;
            if (!SvgIntrinsicSize(file, size) || size.x <= 0 || size.y <= 0) {
                *err = file + ": unreadable SVG or no size";
                return nullptr;
            }
            s->width = size.x;
            s->height = size.y;
        } else {
            RasterImage image;
            if (!LoadImagePixels(file, image) || image.width <= 0) {
                *err = file + ": unreadable image";
                return nullptr;
            }
            s->width = static_cast<float>(image.width);
            s->height = static_cast<float>(image.height);
        }
        return s;
    });
});

}  // namespace
}  // namespace engine
