// What Device asks of the system it runs on; one implementation a platform (SystemNative.cpp,
// SystemBrowser.cpp). Internal to the platform layer.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine::system {

// A network a request could go out on right now (not loopback).
bool NetworkUp();
// Opens an http/https address (already checked) outside the game. False when nothing could open it.
bool OpenInBrowser(const std::string& url);
// Shows a local folder (already checked to exist) in the file manager.
bool ShowFolder(const std::string& path);
// Puts text on the platform's own clipboard, `done` saying (on the main thread, maybe later)
// whether it got there. False: the platform has none of its own and SDL's is used.
bool CopyText(const std::string& text, std::function<void(bool copied)> done);
// Files handed to the player as downloads (a browser page); false where files stay in folders.
bool HasDownloads();
// Starts the download of `path` as `name` and removes the file. False when it cannot.
bool Download(const std::string& path, const std::string& name);
// Browser, main thread: a request found no server at all (the reachability watch looks again).
void NoteNoAnswer();
// The address the game is running at (a web page's, without its fragment); empty elsewhere.
std::string PageAddress();
// The player's languages, most wanted first, as the system names them ("pt_BR.UTF-8", "de-AT").
std::vector<std::string> PreferredLanguages();
// The system asks for less motion (a browser's prefers-reduced-motion); false where it cannot say.
bool PrefersReducedMotion();
// Tells assistive technology (a screen reader) the page's language and what just happened.
void SetDocumentLanguage(const std::string& tag);
void Announce(const std::string& text);

}  // namespace engine::system
