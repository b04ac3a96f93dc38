// What every fuzz target needs: a quiet log, a scratch folder of its own and a file of the input.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/device/Log.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A folder for this process only (targets run side by side under ctest), made once.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        engine::Log::SetConsole(false);
        auto d = std::filesystem::temp_directory_path() / ("looproom-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline std::string WriteInput(const std::string& name, std::string_view bytes) {
    const auto path = Scratch() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

}  // namespace fuzz
