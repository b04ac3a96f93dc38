// A fresh folder under the test binary's temporary tree, removed first if a run left it behind.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

inline std::string FreshTestDir(const std::string& name) {
    namespace fs = std::filesystem;
    // One folder per process: ctest runs each case in its own process, possibly side by side.
    fs::path dir = fs::path(LOOPROOM_TEST_TMP) / "standins" / (name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

inline std::string WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}
