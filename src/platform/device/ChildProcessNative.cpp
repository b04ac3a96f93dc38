#include "platform/device/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace engine {

ChildProcess::~ChildProcess() {
    Kill();
    if (reader_.joinable()) reader_.join();
    if (errFd_ >= 0) close(errFd_);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, LineHandler onLine, std::string* error) {
    if (started_ || argv.empty()) return false;
    int out[2], err[2], failed[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(failed, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    // fork rather than posix_spawn, to ask the kernel between fork and exec to end the child with
    // the game: killed, the game would otherwise leave an export finishing on its own. (The signal
    // follows the thread that started the child, so children are started from the main thread.)
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec.
#if defined(__linux__)
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
#endif
        if (dup2(out[1], 1) >= 0 && dup2(err[1], 2) >= 0) execve(raw[0], raw.data(), environ);
        const int why = errno;
        (void)!write(failed[1], &why, sizeof why);
        _exit(127);
    }
    (void)parent;
    int rc = pid_ < 0 ? errno : 0;
    close(out[1]);
    close(err[1]);
    close(failed[1]);
    if (rc == 0) {
        // The exec's errno comes through the pipe; a successful exec closes it with nothing said.
        int why = 0;
        ssize_t n;
        while ((n = read(failed[0], &why, sizeof why)) < 0 && errno == EINTR) {
        }
        if (n == static_cast<ssize_t>(sizeof why)) {
            rc = why;
            while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    close(failed[0]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        if (error) *error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    started_ = true;
    errFd_ = err[0];
    fcntl(errFd_, F_SETFL, O_NONBLOCK);
    reader_ = std::thread([this, fd = out[0], onLine] {
        std::string pending;
        char buf[4096];
        while (true) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                if (onLine) onLine(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
        }
        close(fd);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        finished_ = true;
    });
    return true;
}

std::string ChildProcess::ErrorText() const {
    if (errFd_ >= 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(errFd_, buf, sizeof buf)) > 0) errText_.append(buf, static_cast<size_t>(n));
        if (errText_.size() > 8192) errText_.erase(0, errText_.size() - 8192);
    }
    return errText_;
}

void ChildProcess::Kill() {
    if (started_ && !finished_.load() && pid_ > 0) kill(pid_, SIGKILL);
}

std::string ChildProcess::SelfPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

}  // namespace engine
