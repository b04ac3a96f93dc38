// Canvas layout and the ordered lists of what is drawn, shared by the scene renderer (drawing) and
// the event system (pointer hits), so both agree on what is on top.
//
// One coordinate convention for screen-space canvases: a root canvas's rectangle is the screen in
// canvas units (screen pixels / scaleFactor, the factor from its CanvasScaler), and its transform
// sits on the view camera (position = camera position with z 0, scale = world units per canvas
// unit). Every interface element therefore has a true world position.
#pragma once
#include <string>
#include <vector>

#include "platform/render/OrthoCamera.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Ui.h"

namespace engine {

class Renderer;
class ParticleSystem;

class CanvasLayout {
public:
    // Lays out every root canvas (active or not) to Camera::screenPixels and the view camera. The
    // host calls it each frame before the updates; the renderer calls it again before drawing.
    static void Update();
    // Lays out one root canvas.
    static void LayoutRootCanvas(Canvas* canvas, const OrthoCamera& view);
    // The camera everything is seen through: the main camera, or with none a default view
    // (orthographic size 9.6 around the origin: 100 reference pixels a world unit).
    static OrthoCamera ViewCamera();
};

// Sorting layers of world renderers, back to front. Names not listed sort with "Default".
struct SortingLayers {
    static inline std::vector<std::string> names{"Background", "Default", "Foreground", "Effects"};
    static int IndexOf(const std::string& name);
};

// A world renderer in draw order.
struct WorldDrawItem {
    Renderer* renderer = nullptr;
    int layer = 0, order = 0, sequence = 0;  // sequence: hierarchy order
};

// An interface element in draw order, with what its ancestors impose on it.
struct UiDrawItem {
    Component* component = nullptr;  // a Graphic or a ParticleSystem
    Graphic* graphic = nullptr;      // null for a particle system
    float alpha = 1;                 // canvas-group alpha from above (and its own group)
    bool blocksRaycasts = true;      // false inside a group that lets the pointer through
    bool clipped = false;            // clip holds the screen rectangle it is cut to
    bool hidden = false;             // a Mask's own graphic with showMaskGraphic off
    ScreenRect clip;
    int sortingOrder = 0;            // of its canvas batch
};

// Everything visible this frame, back to front: world renderers by sorting layer, order and
// hierarchy; then canvases by sorting order (nested canvases with overrideSorting by their own),
// each in hierarchy order. Switched-off objects and disabled components are left out. Reuses its
// storage, so rebuilding every frame allocates nothing once warm.
class DrawList {
public:
    void Build(const OrthoCamera& view, bool includeWorld = true);
    const std::vector<WorldDrawItem>& World() const { return world_; }
    const std::vector<UiDrawItem>& Ui() const { return ui_; }

    // Screen-pixel bounding box of a rect transform's rectangle.
    static ScreenRect ScreenBounds(const RectTransform* rt, const Affine2& worldToScreen);

private:
    struct Context {
        float alpha = 1;
        bool blocks = true;
        bool clipped = false;
        ScreenRect clip;
        const Transform* clipTarget = nullptr;  // a scroll view's viewport further down
    };
    struct Batch {
        Canvas* canvas;
        Context context;
        int order, sequence;
        int first = 0, count = 0;
    };
    void VisitWorld(Transform* t);
    void VisitUi(Transform* t, Context ctx, bool batchRoot, int order);
    void ClipTo(Context& ctx, const RectTransform* rt) const;

    std::vector<WorldDrawItem> world_;
    std::vector<UiDrawItem> ui_;
    std::vector<UiDrawItem> scratch_;
    std::vector<Batch> batches_;
    std::vector<int> batchOrder_;
    Affine2 worldToScreen_;
    int sequence_ = 0;
    bool includeWorld_ = true;
};

}  // namespace engine
