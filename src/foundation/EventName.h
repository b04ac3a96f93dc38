// Names of the events raised through EventDispacher.
#pragma once

// Each constant's text equals its identifier, so code that raises an event and code that listens
// for it share one spelling.
struct EventName {
    static constexpr const char* On_Ball_Changed = "On_Ball_Changed";
    static constexpr const char* On_Pet_Changed = "On_Pet_Changed";
    static constexpr const char* On_Vehicle_Changed = "On_Vehicle_Changed";
    static constexpr const char* On_Start_Move = "On_Start_Move";
    static constexpr const char* On_Lose = "On_Lose";
    static constexpr const char* On_Win = "On_Win";
};
