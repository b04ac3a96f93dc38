// Routes the pointer to the topmost interface element. Once a frame, after Input has been fed,
// Process() raycasts the graphics under the pointer and calls the pointer hooks of the object hit
// (or its nearest parent that handles them): down, up, click (released on the object pressed),
// begin drag / drag / end drag once the pointer has moved dragThreshold pixels (so a scroll view
// gets drags that start on its rows, and the row's button then gets no click).
// World objects are not part of this raycast: the game finds them with Physics2D.
#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Ui.h"

namespace engine {

struct RaycastResult {
    GameObject* gameObject = nullptr;  // the graphic's object; valid until objects are destroyed
    Graphic* graphic = nullptr;
    int layer = 0;          // the object's layer
    int sortingOrder = 0;   // of the canvas it is drawn in
    int depth = 0;          // draw position; higher is nearer the viewer
    Vec2 screenPosition;    // the point cast, screen pixels (bottom-left origin)
    Vec3 worldPosition;     // the same point in the world
};

class EventSystem {
public:
    // One frame of pointer routing; the host calls it after feeding Input and before the updates.
    static void Process();
    // Every graphic with raycastTarget under a screen point, topmost first. Canvas groups with
    // blocksRaycasts off hide their subtree; masks and scroll viewports cut off what they clip.
    static bool RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& out);
    // Whether the pointer's current position is over any interface element.
    static bool IsPointerOverAnyUI();

    static inline bool enabled = true;
    static inline float dragThreshold = 10;  // screen pixels before a press becomes a drag

    // The object holding the press, the object being dragged (null when none).
    static GameObject* pressedObject();
    static GameObject* draggedObject();
    static bool isDragging();
    // Forgets the press and drag in progress without calling any hook (scene changes, tests).
    static void Reset();
};

}  // namespace engine
