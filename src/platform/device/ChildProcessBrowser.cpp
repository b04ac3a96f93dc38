// A page cannot start programs, but it can run the game's own module again in a Web Worker with a
// command line (web/program-worker.js): argv[0] must be SelfPath(). The worker has a file system
// of its own, so absolute paths on the command line are shared: a file that exists is copied in
// before the run, and one that did not and exists after it is copied back into the page's file
// system before Finished() turns true. Lines arrive between frames, on the main thread.
#include <emscripten/emscripten.h>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/device/ChildProcess.h"

namespace engine {
namespace {

std::map<int, ChildProcess*>& Children() {
    static auto* m = new std::map<int, ChildProcess*>();
    return *m;
}
int g_nextToken = 1;

EM_JS(void, lr_child_start, (int token, const char* argsJson, const char* inputsJson, const char* outputsJson), {
    const args = JSON.parse(UTF8ToString(argsJson));
    const inputs = JSON.parse(UTF8ToString(inputsJson));
    const outputs = JSON.parse(UTF8ToString(outputsJson));
    const files = inputs.map(function(p) { return {path : p, bytes : FS.readFile(p)}; });
    const worker = new Worker('program-worker.js');
    (Module.lrChildren = Module.lrChildren || {})[token] = worker;
    const send = function(fn, text) {
        const s = stringToNewUTF8(text);
        fn(token, s);
        _free(s);
    };
    worker.onmessage = function(e) {
        const m = e.data;
        if (m.type === 'out') send(_lr_child_line, m.line);
        else if (m.type === 'err') send(_lr_child_error, m.line);
        else if (m.type === 'exit') {
            for (const f of m.files || []) {
                FS.mkdirTree(f.path.substring(0, f.path.lastIndexOf('/')) || '/');
                FS.writeFile(f.path, new Uint8Array(f.bytes));
            }
            delete Module.lrChildren[token];
            worker.terminate();
            _lr_child_exit(token, m.code);
        }
    };
    worker.onerror = function(e) {
        delete Module.lrChildren[token];
        worker.terminate();
        send(_lr_child_error, 'looproom: the worker stopped: ' + (e.message || 'an error'));
        _lr_child_exit(token, -1);
        e.preventDefault();
    };
    worker.postMessage({args : args, files : files, outputs : outputs}, files.map(function(f) { return f.bytes.buffer; }));
});

EM_JS(void, lr_child_kill, (int token), {
    const worker = Module.lrChildren && Module.lrChildren[token];
    if (worker) {
        worker.terminate();  // its memory, and whatever it was writing, go with it
        delete Module.lrChildren[token];
    }
});

}  // namespace

struct ChildProcessAccess {
    static void Line(ChildProcess& c, const std::string& line) {
        if (c.onLine_) c.onLine_(line);
    }
    static void Error(ChildProcess& c, const std::string& line) {
        c.errText_ += line + "\n";
        // The last lines are what tell why.
        if (c.errText_.size() > 16384) c.errText_.erase(0, c.errText_.size() - 8192);
    }
    static void Exit(ChildProcess& c, int code) {
        c.exitCode_ = code;
        c.finished_ = true;
    }
};

}  // namespace engine

using engine::ChildProcessAccess;
using engine::Children;

extern "C" EMSCRIPTEN_KEEPALIVE void lr_child_line(int token, const char* line) {
    if (auto it = Children().find(token); it != Children().end()) ChildProcessAccess::Line(*it->second, line);
}
extern "C" EMSCRIPTEN_KEEPALIVE void lr_child_error(int token, const char* line) {
    if (auto it = Children().find(token); it != Children().end()) ChildProcessAccess::Error(*it->second, line);
}
extern "C" EMSCRIPTEN_KEEPALIVE void lr_child_exit(int token, int code) {
    auto it = Children().find(token);
    if (it == Children().end()) return;
    engine::ChildProcess* c = it->second;
    Children().erase(it);
    ChildProcessAccess::Exit(*c, code);
}

namespace engine {

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, LineHandler onLine, std::string* error) {
    if (started_) {
        if (error) *error = "already started";
        return false;
    }
    if (argv.empty() || argv[0] != SelfPath()) {
        if (error) *error = "only the game itself can be run in the browser";
        return false;
    }
    nlohmann::json args = nlohmann::json::array(), inputs = nlohmann::json::array(), outputs = nlohmann::json::array();
    for (size_t i = 1; i < argv.size(); ++i) {
        args.push_back(argv[i]);
        if (argv[i].empty() || argv[i][0] != '/') continue;
        std::error_code ec;
        if (std::filesystem::is_regular_file(argv[i], ec)) inputs.push_back(argv[i]);
        else if (!std::filesystem::exists(argv[i], ec)) outputs.push_back(argv[i]);
    }
    onLine_ = std::move(onLine);
    pid_ = g_nextToken++;
    started_ = true;
    Children()[pid_] = this;
    lr_child_start(pid_, args.dump().c_str(), inputs.dump().c_str(), outputs.dump().c_str());
    return true;
}

std::string ChildProcess::ErrorText() const { return errText_; }

void ChildProcess::Kill() {
    if (!started_ || finished_) return;
    Children().erase(pid_);
    lr_child_kill(pid_);
    exitCode_ = -1;
    finished_ = true;
}

std::string ChildProcess::SelfPath() { return "looproom.js"; }

}  // namespace engine
