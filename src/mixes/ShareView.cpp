/*
 * Turns the running level into a clean picture for a video and back again. Begin stretches the
 * stage and hides the interface, Hold repeats the hiding, and End restores from the two lists of
 * recorded originals. Objects are found by path, and those that do not exist are skipped.
 */
#include "mixes/ShareView.h"

#include "foundation/LaunchRequest.h"
#include "gameplay/BeatItemGameplay.h"
#include "gameplay/Level.h"
#include "layout/SafeAreaFit.h"
#include "screens/FlyViewManager.h"
#include "screens/GamePlay.h"
#include "screens/UIController.h"

using namespace engine;

bool ShareView::Wanted() { return !LaunchRequest::Current().videoShape.empty(); }

void ShareView::Hide(Transform* root, const char* path) {
    Transform* t = root ? root->Find(path) : nullptr;
    if (!t) return;
    const Vec3 s = t->localScale();
    // Hold comes here every frame. Without this check the zero scale would be recorded as an
    // original, and End would leave the object invisible.
    if (s.x == 0 && s.y == 0) return;
    hidden_.push_back({Handle<Transform>(t), s});
    t->SetLocalScale({0, 0, s.z});
}

void ShareView::FillScreen(Transform* root, const char* path) {
    Transform* t = root->Find(path);
    auto* rect = t ? dynamic_cast<RectTransform*>(t) : nullptr;
    if (!rect) return;
    // Its safe-area fit would put back the room the top bar and the tray had.
    if (auto* fit = t->gameObject()->GetComponent<SafeAreaFit>()) fit->SetEnabled(false);
    laid_.push_back({Handle<Transform>(t), rect->anchoredPosition, rect->sizeDelta});
    // Zero position and size delta make the rect coincide with its anchors.
    rect->anchoredPosition = {0, 0};
    rect->sizeDelta = {0, 0};
}

void ShareView::Begin(Level& level, Transform* replay) {
    // Undoes an earlier Begin first, so the stretched layout is not recorded as the original.
    End();
    FillScreen(level.transform(), "Stage");
    FillScreen(level.transform(), "BonusScene");
    Hold(level, replay);
}

void ShareView::Hold(Level& level, Transform* replay) {
    Transform* root = level.transform();
    for (const char* path : {"Tray", "BonusBanner", "Hint"}) Hide(root, path);
    for (const auto& slot : level.BeatItemGameplays())
        if (const BeatItemGameplay* g = slot.Get())
            for (const char* path : {"Occupied/Mute", "Occupied/Solo", "Countdown"}) Hide(g->transform(), path);
    UIController* ui = UIController::Instance();
    if (GamePlay* gp = ui->GamePlay.Get())
        for (const char* path : {"Top", "Coins"}) Hide(gp->transform(), path);
    for (const char* path : {"Replay/Banner", "Message"}) Hide(replay, path);
    if (FlyViewManager* fly = ui->FlyViewManager.Get()) Hide(fly->transform(), "Flying");
}

void ShareView::End() {
    // If an object was shown again and hidden anew, it has several records; they are applied in
    // order, so its latest scale stays. Handles skip objects destroyed meanwhile.
    for (const Scaled& h : hidden_)
        if (Transform* t = h.transform.Get()) t->SetLocalScale(h.scale);
    for (const Laid& l : laid_)
        if (auto* rect = dynamic_cast<RectTransform*>(l.transform.Get())) {
            rect->anchoredPosition = l.anchoredPosition;
            rect->sizeDelta = l.sizeDelta;
            if (auto* fit = rect->gameObject()->GetComponent<SafeAreaFit>()) fit->SetEnabled(true);
        }
    hidden_.clear();
    laid_.clear();
}
