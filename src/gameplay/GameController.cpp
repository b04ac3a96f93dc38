/*
 * Brings the game up and swaps its levels. Awake builds the level records and picks the last
 * level; Start sets input, frame rate and canvas match, then runs the loading popup, which hands
 * over to the UI. LoadLevel requests a content pack while the live level stays up, and the reply
 * leads to InstantiateLevel, which removes the old level and creates the new one. A ticket number
 * ties each reply to its request.
 */
#include "gameplay/GameController.h"

#include "foundation/SectionSettings.h"
#include "foundation/TaskUtil.h"
#include "gameplay/Level.h"
#include "platform/device/Device.h"
#include "platform/content/ContentPacks.h"
#include "platform/device/Log.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "screens/RateController.h"
#include "screens/UIController.h"
#include "services/Bridge.h"
#include "screens/LoadingScreen.h"

using namespace engine;

void GameController::VisitFields(FieldVisitor& v) {
    v("_gameState", _gameState);
    v("_parent", _parent);
    v("_canvasScaler", _canvasScaler);
    v("UICamera", UICamera);
    v("PoolManager", PoolManager);
    v("_unlockAllLevel", _unlockAllLevel);
    v.Runtime("LevelPath", std::string(LevelPath));
    v.Runtime("Levels", Levels);
    v.Runtime("CurrentLevelObject", CurrentLevelObject);
    v.Runtime("CurrentLevel", CurrentLevel);
    v.Runtime("CurrentLevelID", CurrentLevelID);
    v.Runtime("LevelWaiting", LevelWaiting());
}

void GameController::Awake() {
    Device::Vibration().Init();
    // Has to run before LastLevel is read, since with _unlockAllLevel set it stores TotalLevel as
    // the last level.
    InitLevel();
    CurrentLevelID = SectionSettings::LastLevel();
}

void GameController::InitLevel() {
    Levels.clear();
    if (_unlockAllLevel) SectionSettings::SetLastLevel(SectionSettings::TotalLevel);
    for (int i = 0; i < SectionSettings::TotalLevel; ++i) {
        LevelData data(i);
        if (_unlockAllLevel) data.SetState(LevelState::Pass);
        Levels.push_back(data);
    }
    // Skipped when everything is unlocked, as it would lower the first record from Pass to Unlock.
    if (SectionSettings::FirstOpen() && !_unlockAllLevel) Levels[0].SetState(LevelState::Unlock);
}

void GameController::Start() {
    Input::multiTouchEnabled = false;
    Time::targetFrameRate = 60;
    const float aspect = CurrentScreenAspect();
    if (auto* scaler = _canvasScaler.Get()) scaler->matchWidthOrHeight = CanvasMatchFor(aspect, scaler->matchWidthOrHeight);
    if (auto* ui = UIController::Instance(); ui && ui->LoadingPopup)
        ui->LoadingPopup->Run([] { UIController::Instance()->OnStartGame(); });
}

// A 1080 by 2400 screen has aspect 0.45 and gets 0; 1080 by 1920 rounds to 0.56 and gets 1.
// Rounding beforehand lets a near-half aspect such as 0.498 count as 0.5 and keep the current
// match.
float GameController::CanvasMatchFor(float roundedAspect, float current) {
    if (roundedAspect < 0.5f) return 0;
    if (roundedAspect > 0.5f) return 1;
    return current;
}

float GameController::Round(float value, int digits) { return TaskUtil::Round(value, digits); }

float GameController::CurrentScreenAspect() {
    Camera* cam = UICamera.Get();
    const float aspect = cam ? cam->aspect() : Camera::screenPixels.x / Camera::screenPixels.y;
    return Round(aspect, 2);
}

std::string GameController::LevelPack(int id) { return "level" + std::to_string(id); }

// Pack numbers start at 1 and cover the same range LoadLevel clamps to.
void GameController::PrefetchLevels() {
    for (int n = 1; n <= SectionSettings::TotalLevel; ++n) ContentPacks::Prefetch(LevelPack(n));
}

void GameController::LoadLevel(int id) {
    int n = id;
    if (n > SectionSettings::TotalLevel) n = SectionSettings::TotalLevel;
    if (n < 2) n = 1;
    // The level's sound and art may still be on their way (in a browser); the latest choice wins.
    const int ticket = ++_levelTicket;
    Handle<GameController> self(this);
    // The reply may come during this very call when the pack is already in place, so the ticket
    // has to be set beforehand.
    ContentPacks::Request(LevelPack(n), [self, n, ticket](bool ok, const std::string& error) {
        GameController* gc = self.Get();
        if (!gc || ticket != gc->_levelTicket) return;
        // Cleared before the outcome is examined, so LevelWaiting turns false after a failure too.
        // A failed pack leaves the live level untouched.
        gc->_levelTicket = 0;
        if (!ok) {
            Log::Error("GameController: level " + std::to_string(n) + " cannot start: " + error);
            return;
        }
        gc->InstantiateLevel(n);
    });
}

void GameController::InstantiateLevel(int n) {
    const std::string path = std::string(LevelPath) + std::to_string(n);
    // The old level goes before the template is tried, so a failure below leaves no level, with
    // CurrentLevelID still naming the former one.
    DestroyLevel();
    InstantiateResult r = Templates::Instantiate(path, _parent.Get());
    if (!r.root) {
        Log::Error("GameController: level template '" + path + "' could not be loaded");
        return;
    }
    r.root->SetName("Level_" + std::to_string(n));
    CurrentLevelObject = r.root;
    CurrentLevel = r.root->GetComponent<Level>();
    CurrentLevelID = n;
    if (auto* bridge = TORVALE::Bridge::Instance()) bridge->SendEventLoadLevel(n);
}

void GameController::DestroyLevel() {
    _levelTicket = 0;  // a level still on its way no longer opens
    // Leaving a level the player made music in is this game's "level done" moment.
    if (Level* level = CurrentLevel.Get(); level && level->HeardAWholeLoop()) RateController::Instance()->CheckRateStatus();
    // Taken before the handle is cleared below; when there was no level object, no later unload is
    // needed.
    const bool had = static_cast<bool>(CurrentLevelObject);
    if (GameObject* o = CurrentLevelObject.Get()) GameObject::Destroy(o);
    // The object lives on until the frame ends, so the handles are cleared by hand to make the
    // level read as gone at once.
    CurrentLevelObject = nullptr;
    CurrentLevel = nullptr;
    Assets::UnloadUnusedAssets();
    // Destruction lands at the end of the frame; release the level's clips and skeletons after it.
    if (had && gameObject()->activeInHierarchy()) StartCoroutine(UnloadWhenDestroyed());
}

Routine GameController::UnloadWhenDestroyed() {
    co_await NextFrame{};
    Assets::UnloadUnusedAssets();
}

LR_REGISTER_COMPONENT(GameController, Behaviour);
