// Interface components: canvases, canvas groups, graphics (image, raw image, text), buttons,
// toggles and scroll views. These hold state and behaviour; drawing and pointer routing live in
// the renderer and the event system.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/scene/RenderTexture.h"

namespace engine {

class Camera;

class Canvas : public Behaviour {
    LR_COMPONENT(Canvas)
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;  // a nested canvas drawn by its own order
    Handle<Camera> worldCamera;
    void VisitFields(FieldVisitor& v) override;
    Canvas* rootCanvas();
    bool isRootCanvas() const;
    // Sorting order used to draw this canvas: its own when root or overriding, else its parent's.
    int EffectiveSortingOrder();
    float scaleFactor = 1;  // screen pixels per canvas unit (root canvases, set by the scaler)
};

class CanvasScaler : public Behaviour {
    LR_COMPONENT(CanvasScaler)
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0: match width, 1: match height
    void VisitFields(FieldVisitor& v) override;
    // Screen pixels per canvas unit for a screen size (logarithmic blend, as usual).
    float ScaleFactorFor(Vec2 screen) const;
};

class CanvasGroup : public Behaviour {
    LR_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
    void VisitFields(FieldVisitor& v) override;
};

// Anything drawn inside a canvas.
class Graphic : public Behaviour {
public:
    static constexpr const char* kTypeName = "Graphic";  // for fields that take any graphic
    Color color = Color::White();
    bool raycastTarget = true;
    void VisitFields(FieldVisitor& v) override;
    RectTransform* rectTransform() const { return gameObject()->rectTransform(); }
    Canvas* canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }
    // Alpha from every canvas group above (0 when a group hides it).
    float GroupAlpha() const;
    // Whether a world point is inside the graphic's rectangle.
    virtual bool ContainsWorldPoint(Vec2 world) const;
};

class Image : public Graphic {
    LR_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    AssetRef<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    int fillOrigin = 2;  // radial 360: 0 bottom, 1 right, 2 top, 3 left; horizontal: 0 left, 1 right
    bool fillClockwise = true;
    bool preserveAspect = false;
    void VisitFields(FieldVisitor& v) override;
    void SetNativeSize();
    void SetSprite(const AssetRef<Sprite>& s) { sprite = s; }
};

class RawImage : public Graphic {
    LR_COMPONENT(RawImage)
public:
    AssetRef<RenderTexture> texture;
    void VisitFields(FieldVisitor& v) override;
};

class Text : public Graphic {
    LR_COMPONENT(Text)
public:
    enum class Align { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
    std::string text;
    int fontSize = 48;  // canvas units
    bool bold = true;
    Align alignment = Align::MiddleCenter;
    Color outlineColor{0, 0, 0, 0};  // alpha 0: no outline
    void VisitFields(FieldVisitor& v) override;
    // The smallest text drawn at rest, as a share of the screen's short side (0: none). Set by the
    // game; a text too big for its box is drawn smaller down to it, then wrapped (TextRenderer::Layout).
    static inline float floorPerShortSide = 0;
    // Screen pixels per canvas unit when last drawn with nothing above it tweening (renderer's).
    float restPixelsPerUnit = 0;

    // What the player reads: `text` in the player's language when the game set a translator
    // (a string it has no translation for shows as written). Dumps keep `text` as written.
    using Translator = const std::string& (*)(const std::string& text);
    static void SetTranslator(Translator translator);
    const std::string& Shown() const;
};

struct PointerEventData {
    Vec2 position;       // screen pixels, bottom-left origin
    Vec2 pressPosition;
    Vec2 delta;
    int clickCount = 1;
};

// Pointer hooks a component may implement; the event system calls them on the object hit.
struct IPointerDownHandler { virtual void OnPointerDown(const PointerEventData&) = 0; virtual ~IPointerDownHandler() = default; };
struct IPointerUpHandler { virtual void OnPointerUp(const PointerEventData&) = 0; virtual ~IPointerUpHandler() = default; };
struct IPointerClickHandler { virtual void OnPointerClick(const PointerEventData&) = 0; virtual ~IPointerClickHandler() = default; };
struct IBeginDragHandler { virtual void OnBeginDrag(const PointerEventData&) = 0; virtual ~IBeginDragHandler() = default; };
struct IDragHandler { virtual void OnDrag(const PointerEventData&) = 0; virtual ~IDragHandler() = default; };
struct IEndDragHandler { virtual void OnEndDrag(const PointerEventData&) = 0; virtual ~IEndDragHandler() = default; };

class Selectable : public Behaviour {
public:
    static constexpr const char* kTypeName = "Selectable";
    bool interactable = true;
    void VisitFields(FieldVisitor& v) override { v("interactable", interactable); }
    bool IsInteractable() const;  // also false inside a non-interactable canvas group
};

class Button : public Selectable, public IPointerClickHandler {
    LR_COMPONENT(Button)
public:
    ControlEvent onClick;
    void VisitFields(FieldVisitor& v) override;
    // Standard handling: runs the click actions. BaseButton overrides it to punch first.
    void OnPointerClick(const PointerEventData& e) override;
    void Press() { onClick.Invoke(); }
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
    LR_COMPONENT(Toggle)
public:
    bool isOn = true;
    ControlEvent onValueChanged;  // bindings marked dynamic receive the new state
    Handle<ToggleGroup> group;
    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void SetIsOn(bool on, bool notify = true);
    void OnPointerClick(const PointerEventData&) override;
};

class ToggleGroup : public Behaviour {
    LR_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;
    void VisitFields(FieldVisitor& v) override { v("allowSwitchOff", allowSwitchOff); }
    void NotifyOn(Toggle* t);
};

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    LR_COMPONENT(ScrollRect)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = false, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float scrollSensitivity = 1;
    ControlEvent onBeginDrag;  // the game's begin-drag hook
    void VisitFields(FieldVisitor& v) override;
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    RectTransform* viewRect() const;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void LateUpdate() override;  // the wheel, inertia and clamping
    // Scrolls by wheel notches (Input::ScrollDelta) when the pointer is over the view.
    void Scroll(Vec2 notches);

private:
    Vec2 velocity_{0, 0};
    bool dragging_ = false;
};

// Clips the drawing and the pointer hits of its children to its own rectangle (scroll-view
// viewports clip their content even without one).
class RectMask2D : public Behaviour {
    LR_COMPONENT(RectMask2D)
};

// The same clip, shaped by the object's own graphic's rectangle; showMaskGraphic false hides that graphic.
class Mask : public Behaviour {
    LR_COMPONENT(Mask)
public:
    bool showMaskGraphic = true;
    void VisitFields(FieldVisitor& v) override { v("showMaskGraphic", showMaskGraphic); }
};

// Rows of a recycling list; the game's row views derive from it.
class ScrollerCellView : public Behaviour {
public:
    static constexpr const char* kTypeName = "ScrollerCellView";  // for references to any row type
    int dataIndex = 0;
    virtual void RefreshCellView() {}
};

}  // namespace engine
