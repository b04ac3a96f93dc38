/*
 * Compares the screen, the front popup and the stage with what was remembered from the frame
 * before, and announces the differences. Update takes them in that order and replaces each
 * remembered value as it goes, so a change is spoken once. The stage is compared slot by slot
 * between two MixStage snapshots. Everything spoken goes through Announce, which also keeps the
 * latest text.
 */
#include "access/Announcer.h"

#include "access/Announce.h"
#include "gameplay/BeatItemView.h"
#include "gameplay/GameController.h"
#include "gameplay/Level.h"
#include "locale/Language.h"
#include "mixes/MixStage.h"
#include "navigation/BackCloses.h"
#include "platform/device/Device.h"
#include "platform/ui/Ui.h"
#include "progression/BonusCombos.h"
#include "screens/GamePlay.h"
#include "screens/ListLevel.h"
#include "screens/UIController.h"
#include "rooms/Room.h"  // RoomPopup.h uses the complete type
#include "rooms/RoomPopup.h"

using namespace engine;

namespace {
// Kept outside the component because Announce is a free function that can be called without one;
// VisitFields shows it as "last".
std::string g_lastAnnounced;

// A popup's title: the first text under it with something to show, depth first.
std::string FirstText(Transform* t) {
    if (auto* label = t->gameObject()->GetComponent<Text>(); label && !label->text.empty()) return label->Shown();
    for (int i = 0; i < t->childCount(); ++i) {
        Transform* child = t->GetChild(i);
        // A hidden child is skipped with everything under it, so a title that is not on screen is
        // not read out.
        if (!child->gameObject()->activeSelf()) continue;
        if (std::string s = FirstText(child); !s.empty()) return s;
    }
    return "";
}
}  // namespace

void Announce(const std::string& text) {
    g_lastAnnounced = text;
    Device::Announce(text);
}

std::string BeatName(const BeatItemView* card) {
    if (!card) return "";
    if (Transform* t = card->transform()->Find("Name"))
        if (auto* label = t->gameObject()->GetComponent<Text>(); label && !label->text.empty()) return label->Shown();
    return card->gameObject()->name();
}

void Announcer::VisitFields(FieldVisitor& v) { v.Runtime("last", g_lastAnnounced); }

void Announcer::Update() {
    UIController* ui = UIController::Instance();
    GameController* gc = GameController::Instance();
    Level* level = gc ? gc->CurrentLevel.Get() : nullptr;
    std::string screen;
    if (auto* gp = ui ? ui->GamePlay.Get() : nullptr; gp && gp->gameObject()->activeInHierarchy() && level)
        screen = locale::Format(locale::Tr("Level {0}"), {std::to_string(gc->CurrentLevelID)});
    else if (auto* list = ui ? ui->SelectLevel.Get() : nullptr; list && list->Container() && list->Container()->activeInHierarchy())
        screen = locale::Tr("Level list");
    else if (auto* room = ui ? ui->RoomPopup.Get() : nullptr; room && room->gameObject()->activeInHierarchy())
        screen = locale::Tr("Room screen");
    // The whole sentence is compared, so going from level 3 to level 4 counts as a new screen. An
    // empty string is remembered but not spoken, so coming back to the same screen after a moment
    // without one announces it again.
    if (screen != screen_) {
        screen_ = screen;
        if (!screen.empty()) Announce(screen);
    }
    BackCloses* front = BackCloses::Front();
    GameObject* popup = front ? front->gameObject() : nullptr;
    if (popup != popup_.Get()) {
        // Remembered even when no title is found, so the search runs once per popup and not on
        // every frame. The title must therefore be filled in by the time the popup comes to the
        // front.
        popup_ = Handle<GameObject>(popup);
        if (popup)
            if (std::string title = FirstText(popup->transform()); !title.empty()) Announce(title);
    }

    if (!level) {
        // Forgetting the level makes the next one start from a fresh snapshot, even if it is the
        // same object.
        level_ = Handle<GameObject>();
        return;
    }
    const StageState now = MixStage::Read(*level);
    if (level_.Get() != level->gameObject()) {  // a new level: its stage is where we start from
        level_ = Handle<GameObject>(level->gameObject());
        // Compared with the previous level's slots, the new stage would be read out as beats
        // placed and removed that the player never touched.
        stage_ = now;
        combo_ = -1;
        return;
    }
    auto name = [&](int beat) { return BeatName(MixStage::FindBeat(*level, beat)); };
    for (size_t i = 0; i < now.slots.size() && i < stage_.slots.size(); ++i) {
        const StageSlot &was = stage_.slots[i], &is = now.slots[i];
        // Beat 0 is an empty slot. Beat 2 replaced by beat 5 within one frame gives two sentences,
        // the removal first; beat 2 moved to another slot gives one sentence for each slot.
        if (was.beat != is.beat) {
            if (was.beat) Announce(locale::Format(locale::Tr("{0} removed"), {name(was.beat)}));
            if (is.beat) Announce(locale::Format(locale::Tr("{0} placed"), {name(is.beat)}));
        } else if (is.beat && was.muted != is.muted && now.solo == stage_.solo) {
            // If the solo changed in the same frame, mute changes are not read out slot by slot;
            // the one sentence about the solo below stands for them.
            Announce(locale::Format(locale::Tr(is.muted ? "{0} muted" : "{0} unmuted"), {name(is.beat)}));
        }
    }
    if (now.solo != stage_.solo)
        Announce(now.solo ? locale::Format(locale::Tr("{0} plays alone"), {name(now.solo)}) : locale::Tr("Every beat plays"));
    stage_ = now;

    if (auto* combos = level->gameObject()->GetComponent<BonusCombos>()) {
        // A negative index means that no combo plays. It is remembered too, so the sequence 2, 2,
        // -1, 2 announces combo 2 twice: when it starts and when it starts again.
        const int playing = combos->Playing();
        if (playing != combo_ && playing >= 0 && combos->Combos && playing < static_cast<int>(combos->Combos->Combos.size()))
            Announce(locale::Format(locale::Tr("Combo found: {0}"), {locale::Tr(combos->Combos->Combos[static_cast<size_t>(playing)].Name)}));
        combo_ = playing;
    }
}

LR_REGISTER_COMPONENT(Announcer, Behaviour);
