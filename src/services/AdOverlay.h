// The full-screen ad break on top of the game while a network shows a video: the network's name,
// the countdown over the video, a skip control while it runs, a close control once it has run,
// and a looping mock trailer drawn into a render texture. Game sound is quiet in between.
#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/Ui.h"

namespace TORVALE {

class AdOverlay : public engine::Behaviour {
    LR_COMPONENT(AdOverlay)
public:
    static constexpr const char* kViewTexture = "Services/AdOverlayView";
    engine::Handle<engine::GameObject> _content;     // everything of the break; off between breaks
    engine::Handle<engine::Text> _networkName;
    engine::Handle<engine::Text> _countdown;
    engine::Handle<engine::Image> _progress;         // horizontal fill over the video's length
    engine::Handle<engine::GameObject> _skipButton;
    engine::Handle<engine::GameObject> _closeButton;
    engine::Handle<engine::RawImage> _video;          // shows the trailer texture
    engine::Handle<engine::Transform> _callToAction;  // pulses

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void OnClickSkip();
    void OnClickClose();

    // Paints one frame of the mock trailer at `seconds` into `texture` (any size).
    static void PaintTrailer(engine::RenderTexture& texture, double seconds);

private:
    bool shown_ = false;
    double videoSeconds_ = 0;  // length of the break's video, taken when it opens
    double openedAt_ = 0;
};

}  // namespace TORVALE
