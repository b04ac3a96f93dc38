/*
 * Swaps a slot's sprite and refits it to a fixed size. InitData stores both sprites and shows the
 * disabled one; EnableImage later shows the enabled one and fades it in from transparent. Both set
 * the sprite before calling Resize, because the size is taken from the sprite then on the image.
 */
#include "screens/ItemCollectSuggest.h"

#include <algorithm>

#include "platform/core/Tween.h"

using namespace engine;

void ItemCollectSuggest::VisitFields(FieldVisitor& v) {
    v("image", image);
    v("spriteDisable", spriteDisable);
    v("spriteEnable", spriteEnable);
    v("numberItemEarned", numberItemEarned);
}

void ItemCollectSuggest::InitData(const AssetRef<Sprite>& sEnable, const AssetRef<Sprite>& sDisable) {
    spriteEnable = sEnable;
    spriteDisable = sDisable;
    Image* img = image.Get();
    if (!img) return;
    img->SetSprite(sDisable);
    img->rectTransform()->pivot = {0.5f, 0};
    Resize();
}

void ItemCollectSuggest::EnableImage() {
    // Counted before the image check, so the number rises even when there is no image to show.
    ++numberItemEarned;
    Image* img = image.Get();
    if (!img) return;
    img->SetSprite(spriteEnable);
    img->rectTransform()->pivot = {0.5f, 0};
    img->preserveAspect = true;
    Resize();
    img->color = Color{1, 1, 1, 0};
    Handle<Image> h = image;
    Tweens::To(std::function<float()>([h] { return h ? h->color.a : 0.0f; }),
               std::function<void(float)>([h](float a) {
                   if (auto* i = h.Get()) i->color.a = a;
               }),
               1.0f, 0.25f)
        .SetTarget(img->gameObject()->Id());
}

void ItemCollectSuggest::Resize() {
    Image* img = image.Get();
    if (!img) return;
    img->SetNativeSize();
    RectTransform* rt = img->rectTransform();
    const Vec2 size = rt->sizeDelta;
    const float larger = std::max(size.x, size.y);
    if (larger <= 0) return;
    // One factor for both sides keeps the proportions: 150 by 100 gives 75 / 150 = 0.5, so 75 by
    // 50. Smaller sprites are scaled up the same way.
    rt->sizeDelta = size * (kMaxSide / larger);
}

LR_REGISTER_COMPONENT(ItemCollectSuggest, Behaviour, [](OpBinder<ItemCollectSuggest>& o) {
    o("EnableImage", &ItemCollectSuggest::EnableImage);
});
