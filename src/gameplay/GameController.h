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
    // Loads level `id` clamped to 1..4, replacing the live one.
    void LoadLevel(int id);
    void DestroyLevel();
    void ReloadLevel() { LoadLevel(CurrentLevelID); }
    float CurrentScreenAspect();

private:
    void InitLevel();
    float Round(float value, int digits);
    engine::Routine UnloadWhenDestroyed();

    GameState _gameState = GameState::UI;
    engine::Handle<engine::Transform> _parent;
    engine::Handle<engine::CanvasScaler> _canvasScaler;
    bool _unlockAllLevel = false;
};
