#include "game/store/lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace tallyrow {

DataLock DataLock::take(const std::filesystem::path& dir) {
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    const std::filesystem::path file = dir / LOCK_FILE_NAME;
    // Read-only is enough for flock, and opens a lock file that someone made read-only. No link
    // is followed and nothing but a regular file is used: a pipe planted there would block here.
    const int fd = ::open(
        file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return DataLock(State::Unavailable, -1, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int err = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        return DataLock(State::Unavailable, -1, err);
    }
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) return DataLock(State::Held, fd, 0);
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return DataLock(State::Busy, -1, 0);
    return DataLock(State::Unavailable, -1, err);
}

DataLock::DataLock(DataLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

DataLock& DataLock::operator=(DataLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        state_ = other.state_;
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

DataLock::~DataLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tallyrow
