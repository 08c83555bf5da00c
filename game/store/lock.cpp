#include "game/store/lock.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include <spdlog/spdlog.h>

#include "game/store/filestore.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<spdlog::logger> lock_logger() {
    if (auto logger = spdlog::get(STORE_LOGGER)) return logger;
    return spdlog::default_logger();
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Renames the odd thing that was `seen` at `file` to "<name>.rejected" (a link as the link
// itself); 0 or the errno. Another launch may have set it aside and made a fresh lock in the
// moment between the look and the rename, and that lock, held by a running game, must not be
// what goes: what was moved is checked, and a lock file moved by mistake is put back. EAGAIN
// then sends the caller round again, to find that lock taken.
int set_aside(const fs::path& file, const struct stat& seen) {
    fs::path aside = file;
    aside += ".rejected";
    if (::rename(file.c_str(), aside.c_str()) != 0) return errno;
    struct stat moved {};
    if (::lstat(aside.c_str(), &moved) == 0 && !same_file(moved, seen) && S_ISREG(moved.st_mode)) {
        // Never over whatever stands at the name by now: a third launch's lock.
        if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
            lock_logger()->warn("a fresh lock file of {} was moved aside and could not be put back",
                                file.parent_path().string());
        }
        return EAGAIN;
    }
    lock_logger()->warn("kept the unusable {} as {}", file.string(), aside.string());
    return 0;
}

}  // namespace

DataLock DataLock::take(const fs::path& dir) {
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    const fs::path file = dir / LOCK_FILE_NAME;
    auto failed = [&dir](int err) {
        // Whether the directory is one this process could write decides what the game does
        // without a lock: where it could save, it must not play on beside another game; where it
        // cannot, no save will ever overwrite anything, and the game only has to say so.
        const bool writable = ::faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) == 0;
        return DataLock(dir, writable ? State::Unavailable : State::ReadOnly, -1, err);
    };
    // A few rounds: another launch may set aside, create or replace the file at the same moment.
    int err = EAGAIN;
    for (int round = 0; round < 4; ++round) {
        struct stat there {};
        if (::lstat(file.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
            // Never opened: a pipe would block and a device might do something on open.
            if (const int e = set_aside(file, there); e != 0 && e != ENOENT && e != EAGAIN) {
                return failed(e);
            }
            continue;
        }
        // Read-only is enough for flock, and opens a lock file that someone made read-only.
        const int fd =
            ::open(file.c_str(),
                   O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd < 0) {
            err = errno;
            // Something other than a file arrived since the look above: look again.
            if (err == ELOOP || err == EISDIR || err == ENXIO) continue;
            return failed(err);
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            err = S_ISREG(held.st_mode) ? errno : EINVAL;
            ::close(fd);
            continue;
        }
        int result;
        while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (result != 0) {
            err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) return DataLock(dir, State::Busy, -1, 0);
            return failed(err);
        }
        // The file may have been removed or replaced between the open and the lock; a lock on a
        // file that is no longer at the name keeps no one out.
        if (::lstat(file.c_str(), &there) == 0 && same_file(there, held)) {
            return DataLock(dir, State::Held, fd, 0);
        }
        err = EAGAIN;
        ::close(fd);
    }
    return failed(err);
}

DataLock::State DataLock::confirm() {
    if (lost_) return State::Busy;
    if (fd_ >= 0) {
        struct stat held {};
        struct stat there {};
        const fs::path file = dir_ / LOCK_FILE_NAME;
        if (::fstat(fd_, &held) == 0 && ::lstat(file.c_str(), &there) == 0 &&
            same_file(held, there)) {
            return State::Held;
        }
    }
    DataLock fresh = take(dir_);
    switch (fresh.state_) {
        case State::Held:
            if (fd_ >= 0) {
                lock_logger()->warn("the lock file of {} was gone: took it again", dir_.string());
            }
            std::swap(fd_, fresh.fd_);
            state_ = State::Held;
            error_ = 0;
            break;
        case State::Busy:
            lock_logger()->warn("another game holds {} now: not saving there any more",
                                dir_.string());
            lost_ = true;
            state_ = State::Busy;
            error_ = 0;
            break;
        case State::Unavailable:
        case State::ReadOnly:
            state_ = fresh.state_;
            error_ = fresh.error_;
            break;
    }
    return state_;
}

DataLock::DataLock(DataLock&& other) noexcept
    : dir_(std::move(other.dir_)),
      state_(other.state_),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      lost_(other.lost_) {}

DataLock& DataLock::operator=(DataLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        dir_ = std::move(other.dir_);
        state_ = other.state_;
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        lost_ = other.lost_;
    }
    return *this;
}

DataLock::~DataLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tallyrow
