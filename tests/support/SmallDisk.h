// A small tmpfs of its own, for tests of a full or read-only disk. Mounting needs root (or mount
// rights): elsewhere Mounted() is false and the test skips. Every mount lives in a private mount
// namespace of the test process, which its children share, so none outlives the process.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

class SmallDisk {
public:
    SmallDisk(const std::string& path, size_t bytes) : path_(path), options_("size=" + std::to_string(bytes)) {
        std::filesystem::create_directories(path_);
        if (!PrivateMounts()) {
            why_ = "no private mount namespace: " + std::string(std::strerror(errno));
            return;
        }
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
            why_ = "cannot mount a tmpfs: " + std::string(std::strerror(errno));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }
    const std::string& Path() const { return path_; }

    // Takes every free byte with a filler file.
    void Fill() {
        const int fd = ::open((path_ + "/.filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        static const char block[4096] = {};
        for (size_t size = sizeof block; size > 0; size /= 2)
            while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
    }
    // Gives the filler's room back.
    void Free() { ::unlink((path_ + "/.filler").c_str()); }

    bool SetReadOnly(bool readOnly) {
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount(nullptr, path_.c_str(), nullptr, flags, options_.c_str()) == 0;
    }

private:
    static bool PrivateMounts() {
        static const bool done = [] {
            if (::unshare(CLONE_NEWNS) != 0) return false;
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return done;
    }

    std::string path_, options_, why_;
    bool mounted_ = false;
};
