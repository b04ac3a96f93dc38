// Tween shortcuts for interface and skeleton components. Each tween's target is the component's
// object (killed with it, and by Tweens::Kill(object->Id())); a component destroyed mid-tween is
// simply no longer written.
#pragma once
#include "platform/core/Tween.h"
#include "platform/ui/Ui.h"

namespace engine {

class SkeletonAnimation;
class SkeletonGraphic;
class SpriteRenderer;

class UiTweens {
public:
    static TweenHandle DOFade(CanvasGroup* group, float endAlpha, float duration);
    static TweenHandle DOFade(Graphic* graphic, float endAlpha, float duration);  // the colour's alpha
    static TweenHandle DOFade(SpriteRenderer* sprite, float endAlpha, float duration);
    static TweenHandle DOFillAmount(Image* image, float end, float duration);
    static TweenHandle DOColor(Graphic* graphic, Color end, float duration);
    static TweenHandle DOColor(SpriteRenderer* sprite, Color end, float duration);
    // The skeleton's tint, read and written through the skeleton.
    static TweenHandle DOColor(SkeletonAnimation* skeleton, Color end, float duration);
    static TweenHandle DOColor(SkeletonGraphic* skeleton, Color end, float duration);
    static TweenHandle DOAnchorPos(RectTransform* rt, Vec2 end, float duration);
    static TweenHandle DOSizeDelta(RectTransform* rt, Vec2 end, float duration);
};

}  // namespace engine
