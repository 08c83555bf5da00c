#pragma once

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
        Unavailable,  // no lock could be made (the directory or its lock file cannot be created)
    };

    // Creates the directory when it is missing, opens its lock file (creating it) and tries to
    // lock it without waiting. Nothing else in the directory is touched.
    static DataLock take(const std::filesystem::path& dir);

    DataLock(DataLock&& other) noexcept;
    DataLock& operator=(DataLock&& other) noexcept;
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;
    ~DataLock();

    State state() const { return state_; }
    // The errno behind Unavailable; 0 otherwise.
    int error() const { return error_; }

  private:
    DataLock(State state, int fd, int error) : state_(state), fd_(fd), error_(error) {}

    State state_;
    int fd_;
    int error_;
};

}  // namespace tallyrow
