#pragma once
#include "platform/core/Registry.h"

// Coarse state of the game; Finish and Ready are declared and never used.
enum class GameState : int { UI = 0, GamePlay = 1, Finish = 2, Ready = 3 };

// Stored state of a level record.
enum class LevelState : int { Null = 0, Lock = 1, Unlock = 2, Pass = 3 };

LR_ENUM_NAMES(GameState, {0, "UI"}, {1, "GamePlay"}, {2, "Finish"}, {3, "Ready"})
LR_ENUM_NAMES(LevelState, {0, "Null"}, {1, "Lock"}, {2, "Unlock"}, {3, "Pass"})
