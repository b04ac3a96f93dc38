// Runs another program (no shell) with its standard output read line by line on a worker thread,
// for work that must not share the game's process: the mix exporter runs looproom --render-mix.
// Lines reach `onLine` on that worker thread; Kill ends the program; the destructor kills and
// waits. Main thread owns the object. In the browser the program is the game's own module in a
// Web Worker (ChildProcessBrowser.cpp).
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class ChildProcess {
public:
    using LineHandler = std::function<void(const std::string& line)>;

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // argv[0] is the program's path. False with `error` when it cannot start.
    bool Start(const std::vector<std::string>& argv, LineHandler onLine, std::string* error);
    bool Running() const { return started_ && !finished_.load(); }
    bool Finished() const { return finished_.load(); }
    // Exit code once Finished (-1 when killed by a signal).
    int ExitCode() const { return exitCode_.load(); }
    // The last lines it wrote on standard error (for messages).
    std::string ErrorText() const;
    void Kill();

    // The path of the running game's own binary.
    static std::string SelfPath();

private:
    int pid_ = -1;
    bool started_ = false;
    std::thread reader_;
    std::atomic<bool> finished_{false};
    std::atomic<int> exitCode_{-1};
    int errFd_ = -1;
    mutable std::string errText_;
    LineHandler onLine_;  // the browser's: lines come from the page's event loop, not a reader thread
    friend struct ChildProcessAccess;
};

}  // namespace engine
