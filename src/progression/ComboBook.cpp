/*
 * Shows one level's combos in up to three rows and acts on them by row number. level_ picks the
 * list and is 0 while the book is closed, so List then gives null and the row handlers do nothing.
 * Refresh rebuilds the rows from the stored found and hint marks, on opening and after a hint is
 * bought. Seeing a combo again closes the book, loads the level through its card and polls until
 * that level is current before placing the beats.
 */
#include "progression/ComboBook.h"

#include <algorithm>

#include "gameplay/BeatItemGameplay.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "locale/Language.h"
#include "platform/core/Tween.h"
#include "platform/device/Log.h"
#include "platform/storage/Prefs.h"
#include "progression/CoinWallet.h"
#include "screens/LevelCellView.h"

using namespace engine;

namespace {
constexpr float kPollSeconds = 0.1f;
constexpr int kPolls = 60;  // how long the opening level is waited for

// Puts the combo's beats on the stage once the level is on screen; the loop starts with them.
void PlaceWhenShown(int level, std::vector<int> beats, int polls) {
    // Calls itself again with one poll fewer until the wanted level is the current one: 60 waits
    // of 0.1 s give it about 6 seconds, after which a warning is logged and nothing is placed.
    GameController* gc = GameController::Instance();
    Level* shown = gc ? gc->CurrentLevel.Get() : nullptr;
    if (!shown || gc->CurrentLevelID != level) {
        if (polls > 0) Tweens::DelayedCall(kPollSeconds, [level, beats, polls] { PlaceWhenShown(level, beats, polls - 1); });
        else Log::Warning("Combo to see again: level {} never opened", level);
        return;
    }
    // Sorts the slots into empty ones and those holding a beat, so that a beat already on stage
    // isn't given a second slot.
    std::vector<BeatItemGameplay*> free;
    std::vector<int> onStage;
    for (auto& s : shown->BeatItemGameplays()) {
        if (!s) continue;
        if (BeatItemView* v = s->BeatItemView.Get()) onStage.push_back(v->BeatData.ID);
        else free.push_back(s.Get());
    }
    size_t next = 0;
    // Empty slots are filled in the order the level lists its cards, not in the combo's order.
    // When the slots run out, the remaining beats are left off.
    for (auto& h : shown->BeatItemViews()) {
        BeatItemView* card = h.Get();
        if (!card || std::find(beats.begin(), beats.end(), card->BeatData.ID) == beats.end()) continue;
        if (std::find(onStage.begin(), onStage.end(), card->BeatData.ID) != onStage.end()) continue;
        if (next >= free.size()) break;
        shown->PlaceOnSlot(card, free[next++], false);
    }
}
}  // namespace

void ComboBook::VisitFields(FieldVisitor& v) {
    v("Levels", Levels);
    v("_container", _container);
    v("_title", _title);
    v("_badges", _badges);
    v("_names", _names);
    v("_descriptions", _descriptions);
    v("_hintPrices", _hintPrices);
    v("_seeButtons", _seeButtons);
    v("_hintButtons", _hintButtons);
    v("_foundSprite", _foundSprite);
    v("_hiddenSprite", _hiddenSprite);
    v.Runtime("level", level_);
}

// `index` counts from 0 but the key from 1: level 3, index 0 gives "ComboHintKey3_1". Changing
// this would lose the hints already bought.
std::string ComboBook::HintKeyOf(int level, int index) {
    return std::string(HintKey) + std::to_string(level) + "_" + std::to_string(index + 1);
}

bool ComboBook::HasHint(int level, int index) { return Prefs::Get().GetBool(HintKeyOf(level, index), false); }

const ComboList* ComboBook::List() const {
    // Level numbers start at 1 and Levels at 0, so the range is checked before one is subtracted.
    if (level_ < 1 || level_ > static_cast<int>(Levels.size())) return nullptr;
    return Levels[level_ - 1].get();
}

void ComboBook::Open(int level) {
    level_ = level;
    // level_ has to be set before this, as List reads it; it goes back to 0 when there is nothing
    // to show.
    if (!List()) {
        Log::Warning("Combos of level {}: none to show", level);
        level_ = 0;
        return;
    }
    Refresh();
    if (auto* c = _container.Get()) {
        c->SetActive(true);
        c->transform()->SetLocalScale({0.6f, 0.6f, 1});
        Tweens::DOScale(c->transform(), 1.0f, 0.25f).SetEase(Ease::OutBack);
    }
}

void ComboBook::OnClose() {
    if (auto* c = _container.Get()) {
        Tweens::Kill(c->Id(), false);
        c->SetActive(false);
    }
    level_ = 0;
}

void ComboBook::Refresh() {
    const ComboList* list = List();
    if (!list) return;
    if (auto* t = _title.Get()) t->text = "LEVEL " + std::to_string(level_);
    for (int i = 0; i < kRows; ++i) {
        // In a level with two combos the third row gets empty texts and no badge or buttons. A
        // hint counts only until the combo is found, since a found row shows its description
        // anyway. The widget lists may be shorter than kRows, hence the size check before each.
        const bool exists = i < static_cast<int>(list->Combos.size());
        const bool found = exists && list->IsFound(i);
        const bool hinted = exists && !found && HasHint(level_, i);
        if (i < static_cast<int>(_badges.size()))
            if (auto* b = _badges[i].Get()) {
                b->gameObject()->SetActive(exists);
                b->sprite = found ? _foundSprite : _hiddenSprite;
            }
        if (i < static_cast<int>(_names.size()))
            if (auto* t = _names[i].Get()) t->text = !exists ? "" : found ? list->Combos[i].Name : N_("???");
        if (i < static_cast<int>(_descriptions.size()))
            if (auto* t = _descriptions[i].Get())
                t->text = !exists ? "" : found || hinted ? list->Combos[i].Description : N_("Find it on the stage, or buy a hint.");
        if (i < static_cast<int>(_seeButtons.size()))
            if (auto* o = _seeButtons[i].Get()) o->SetActive(found);
        if (i < static_cast<int>(_hintButtons.size()))
            if (auto* o = _hintButtons[i].Get()) o->SetActive(exists && !found && !hinted);
        if (i < static_cast<int>(_hintPrices.size()))
            if (auto* t = _hintPrices[i].Get()) t->text = std::to_string(kHintPrice);
    }
}

void ComboBook::OnHint(int row) {
    const ComboList* list = List();
    // The last two checks keep coins from being spent on a combo already found or a hint already
    // bought.
    if (!list || row < 0 || row >= static_cast<int>(list->Combos.size()) || list->IsFound(row) || HasHint(level_, row)) return;
    Prefs::Batch batch;
    batch.SetBool(HintKeyOf(level_, row), true);
    if (!CoinWallet::Spend(kHintPrice, "combo_hint", std::move(batch))) {
        // Spend also fails when storing fails; with enough coins `missing` is then 0 and the price
        // stays. Otherwise the note replaces the price until the next Refresh.
        const int missing = CoinWallet::Missing(kHintPrice);
        if (row < static_cast<int>(_hintPrices.size()))
            if (auto* t = _hintPrices[row].Get(); t && missing > 0)
                t->text = locale::Format(locale::TrN("NEED {0}", "NEED {0}", missing), {std::to_string(missing)});
        return;
    }
    Log::Info("Combo hint bought: level {} combo {}", level_, row + 1);
    Refresh();
}

void ComboBook::OnSee(int row) {
    const ComboList* list = List();
    if (!list || row < 0 || row >= static_cast<int>(list->Combos.size()) || !list->IsFound(row)) return;
    // Copied because OnClose sets level_ to 0 and the number is still needed after it. `list`
    // stays usable, as it points at the asset.
    const int level = level_;
    std::vector<LevelCellView*> cards;
    // Searching from the parent also finds level cards that lie beside the book rather than inside
    // it.
    if (Transform* parent = transform()->parent()) parent->gameObject()->GetComponentsInChildren<LevelCellView>(cards, true);
    else gameObject()->GetComponentsInChildren<LevelCellView>(cards, true);
    auto card = std::find_if(cards.begin(), cards.end(), [level](LevelCellView* c) { return c->ID == level; });
    // Without a card for the level the book stays open and nothing is loaded.
    if (card == cards.end()) return;
    Log::Info("Combo seen again: {}", list->Combos[row].Name);
    OnClose();
    (*card)->LoadLevel(false);
    PlaceWhenShown(level, list->Combos[row].Beats, kPolls);
}

LR_REGISTER_COMPONENT(ComboBook, Behaviour, [](OpBinder<ComboBook>& o) {
    o("Open", &ComboBook::Open);
    o("OnClose", &ComboBook::OnClose);
    o("OnSee", &ComboBook::OnSee);
    o("OnHint", &ComboBook::OnHint);
});
