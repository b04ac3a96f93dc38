// One door from the SDK stand-ins to the engine log.
#pragma once
#include <string>

#include "platform/device/Log.h"

namespace engine::svclog {

inline void Debug(const std::string& text) { Log::Debug(text); }
inline void Info(const std::string& text) { Log::Info(text); }
inline void Warning(const std::string& text) { Log::Warning(text); }
inline void Error(const std::string& text) { Log::Error(text); }

}  // namespace engine::svclog
