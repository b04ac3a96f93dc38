// The centre of the game: brings the application up, keeps the coarse game state, loads one level
// at a time from its template and keeps the level records.
#pragma once
#include <string>
#include <vector>

#include "foundation/ObjectPooling/ObjectPoolManager.h"
#include "foundation/Singleton.h"
#include "gameplay/GameState.h"
#include "gameplay/LevelData.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Ui.h"

class Level;

class GameController : public ::Singleton<GameController> {
    LR_COMPONENT(GameController)
public:
    static constexpr const char* LevelPath = "Levels/Level_";

    // Camera of every pointer conversion and pointer ray.
    engine::Handle<engine::Camera> UICamera;
    engine::Handle<ObjectPooling::ObjectPoolManager> PoolManager;
    std::vector<LevelData> Levels;  // ids 0..3, rebuilt at every start
    engine::Handle<engine::GameObject> CurrentLevelObject;
    engine::Handle<Level> CurrentLevel;
    int CurrentLevelID = 1;  // 1..4; keeps its value after DestroyLevel

    void VisitFields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    void ChangeState(GameState gameState) { _gameState = gameState; }
    bool IsState(GameState gameState) const { return _gameState == gameState; }
    GameState State() const { return _gameState; }
    // Loads level `id` clamped to 1..TotalLevel, replacing the live one, once its content pack is
    // in place (at once natively; a browser may fetch it first).
    void LoadLevel(int id);
    // A LoadLevel waits for its content pack.
    bool LevelWaiting() const { return _levelTicket != 0; }
    // The content pack a level's sound and art come in.
    static std::string LevelPack(int id);
    // Every level's pack fetched in the background, ahead of need.
    static void PrefetchLevels();
    void DestroyLevel();
    void ReloadLevel() { LoadLevel(CurrentLevelID); }
    float CurrentScreenAspect();
    // The canvas scaler's width/height match for a screen aspect (width / height, rounded to two
    // digits): 0 below 0.5, 1 above, `current` at exactly 0.5.
    static float CanvasMatchFor(float roundedAspect, float current);

private:
    void InitLevel();
    void InstantiateLevel(int n);
    float Round(float value, int digits);
    engine::Routine UnloadWhenDestroyed();

    GameState _gameState = GameState::UI;
    engine::Handle<engine::Transform> _parent;
    engine::Handle<engine::CanvasScaler> _canvasScaler;
    bool _unlockAllLevel = false;
    int _levelTicket = 0;  // the LoadLevel waiting for its pack, 0 none
};
