#pragma once

#include <sys/types.h>

#include <filesystem>

namespace tallyrow {

// The file in the data directory that a running game keeps locked.
inline constexpr const char* LOCK_FILE_NAME = "lock";

// One game on one data directory. The game takes this before it reads or writes anything there
// and holds it until it ends; the kernel drops it however the process ends, so a crash never
// leaves a stale lock behind. A second game on the same files finds it held and must not start:
// each game keeps its state in memory and saves it whole, so two of them would overwrite each
// other's solves.
class DataLock {
  public:
    enum class State {
        Held,         // this process holds the directory
        Busy,         // another process holds it
        Unavailable,  // the directory can be written, yet no lock could be made or taken there
        ReadOnly,     // the directory cannot be written (or made): no lock, and no save can work
    };

    // Creates the directory when it is missing, and takes its lock file without waiting. The lock
    // file is the game's own: anything else at its name (a link, a pipe, a directory) is renamed
    // to "lock.rejected" beside it and a fresh file is made; no link is ever followed, so a
    // link's target is never created or written. Nothing else in the directory is touched.
    static DataLock take(const std::filesystem::path& dir);

    DataLock(DataLock&& other) noexcept;
    DataLock& operator=(DataLock&& other) noexcept;
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;
    ~DataLock();

    // Before a save: whether this process still holds the file that is at the lock's name now.
    // Someone may have removed the lock file or moved the whole directory aside while the game
    // ran; the lock is then taken again at the name. Once another process has held the
    // directory, the answer stays Busy for the rest of this lock's life: the files are that
    // game's from then on, and saving over them would lose its progress.
    State confirm();

    State state() const { return state_; }
    // The errno behind Unavailable or ReadOnly; 0 otherwise.
    int error() const { return error_; }

  private:
    DataLock(std::filesystem::path dir, State state, int fd, int error)
        : dir_(std::move(dir)), state_(state), fd_(fd), error_(error) {}

    std::filesystem::path dir_;
    State state_;
    int fd_;
    int error_;
    bool lost_ = false;  // another process took the directory after this one held it
};

}  // namespace tallyrow
