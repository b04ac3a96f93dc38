// What Device asks of the system it runs on; one implementation a platform (SystemLinux.cpp,
// SystemBrowser.cpp). Internal to the platform layer.
#pragma once
#include <string>

namespace engine::system {

// A network a request could go out on right now (not loopback).
bool NetworkUp();
// Opens an http/https address (already checked) outside the game. False when nothing could open it.
bool OpenInBrowser(const std::string& url);
// Shows a local folder (already checked to exist) in the file manager.
bool ShowFolder(const std::string& path);

}  // namespace engine::system
