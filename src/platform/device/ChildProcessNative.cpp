#include "platform/device/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    const int rc = posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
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
