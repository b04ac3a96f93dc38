/*
 * Keeps one shared handle to the main camera, and builds the OrthoCamera behind the coordinate
 * conversions afresh on each call from the transform, orthographicSize and screenPixels.
 */
#include "platform/scene/Camera.h"

#include "platform/core/Scene.h"

namespace engine {

void Camera::VisitFields(FieldVisitor& v) {
    v("orthographicSize", orthographicSize);
    v("backgroundColor", backgroundColor);
    v("depth", depth);
    v("isMain", isMain);
}

void Camera::Awake() {
    if (isMain && !main_) main_ = Handle<Camera>(this);
}
void Camera::OnDestroy() {
    if (main_.Get() == this) main_.Reset();
}

// With no handle held, this adopts whichever Camera the scene finds, even one with isMain false.
Camera* Camera::main() {
    if (!main_) {
        if (auto* c = Scene::Current().FindObjectOfType<Camera>()) main_ = Handle<Camera>(c);
    }
    return main_.Get();
}

float Camera::aspect() const { return screenPixels.y > 0 ? screenPixels.x / screenPixels.y : 1; }

OrthoCamera Camera::Ortho() const {
    OrthoCamera c;
    Vec3 p = transform()->position();
    c.position = {p.x, p.y, p.z};
    c.orthographicSize = orthographicSize;
    c.pixelSize = screenPixels;
    return c;
}

LR_REGISTER_COMPONENT(Camera, Behaviour);

}  // namespace engine
