#include "game/store/filestore.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <cstdio>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "game/store/json.hpp"
#include "game/store/lock.hpp"
#include "game/store/merge.hpp"
#include "game/store/utf8.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the error, which for some file systems is the write's own.
    int close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

std::optional<fs::path> home_dir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return fs::path(home);
    }
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        int err = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (err == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (err != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
            return std::nullopt;
        }
        return fs::path(found->pw_dir);
    }
}

// What reading a key file found: its text, or none, and whether a regular file was there.
struct FileText {
    std::optional<std::string> text;
    bool regular = false;
    FileId id;
};

FileId id_of(const struct stat& info) {
    return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                  static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                  static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

// The regular file at `path`, not through a link; none for anything else.
std::optional<FileId> regular_file_id(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return id_of(info);
}

// The whole content of a regular file of at most MAX_DOCUMENT_BYTES that is UTF-8 text; none
// for anything else (a directory, a pipe, a device, a file too large or not text).
FileText read_text_file(const fs::path& path) {
    FileText found;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return found;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return found;
    found.regular = true;
    found.id = id_of(info);
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > MAX_DOCUMENT_BYTES) return found;
    try {
        std::string text;
        text.reserve(static_cast<std::size_t>(info.st_size));
        char chunk[65536];
        for (;;) {
            ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return found;
            if (n == 0) break;
            // The file may have grown since it was measured.
            if (text.size() + static_cast<std::size_t>(n) > MAX_DOCUMENT_BYTES) return found;
            text.append(chunk, static_cast<std::size_t>(n));
        }
        if (is_utf8(text)) found.text = std::move(text);
    } catch (const std::bad_alloc&) {
        found.text.reset();
    }
    return found;
}

// Creates the file afresh, never through a link or a leftover file that someone else may have
// put there, writes the whole value and flushes it to stable storage; 0 or the errno of the
// failure.
int write_durably(const fs::path& path, std::string_view value, FileId& written) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                 0666));
    if (fd.get() < 0) return errno;
    const char* p = value.data();
    std::size_t left = value.size();
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return errno;
    written = id_of(info);
    return fd.close();
}

std::shared_ptr<spdlog::logger> store_logger() {
    if (auto logger = spdlog::get(STORE_LOGGER)) return logger;
    // Share whatever sinks the program set up for its default logger.
    std::vector<spdlog::sink_ptr> sinks;
    if (auto fallback = spdlog::default_logger()) sinks = fallback->sinks();
    auto logger = std::make_shared<spdlog::logger>(STORE_LOGGER, sinks.begin(), sinks.end());
    try {
        spdlog::initialize_logger(logger);
    } catch (const spdlog::spdlog_ex&) {
        if (auto existing = spdlog::get(STORE_LOGGER)) return existing;
    }
    return logger;
}

void warn_save_failed(std::string_view key, int err) {
    store_logger()->warn("couldn't save {}: {}", key, error_text(err));
}

std::map<std::string, std::string, std::less<>> read_legacy(const fs::path& dir) {
    std::map<std::string, std::string, std::less<>> map;
    auto text = read_text_file(dir / "state.json").text;
    if (!text) return map;
    auto doc = parse_json(*text, DuplicateKeys::LastWins);
    if (!doc || !doc->is_object()) return map;
    try {
        for (const auto& [key, value] : doc->items()) {
            if (!value.is_string()) return {};
            map.emplace(key, value.get<std::string>());
        }
    } catch (const std::bad_alloc&) {
        return {};
    }
    return map;
}

// The sync tools' conflict copies of `name` in `dir`, in the order of their names.
std::vector<fs::path> conflict_copies(const fs::path& dir, std::string_view name) {
    std::vector<fs::path> copies;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return copies;
    while (const dirent* entry = ::readdir(listing)) {
        if (conflict_copy_of(entry->d_name) == name) copies.push_back(dir / entry->d_name);
    }
    ::closedir(listing);
    std::sort(copies.begin(), copies.end());
    return copies;
}

// A key whose last part cannot name a file in the data directory.
bool names_no_file(std::string_view key) {
    const std::size_t slash = key.rfind('/');
    std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    return name.empty() || name == "." || name == "..";
}

}  // namespace

std::string error_text(int err) {
    // Not strerror: the C library translates it into the player's language, and log lines are
    // English.
    if (const char* description = ::strerrordesc_np(err)) return description;
    return "error " + std::to_string(err);
}

namespace {

// "tallyrow" under the XDG directory named by `variable` when that is an absolute path,
// otherwise under `fallback` in the home directory.
std::optional<fs::path> xdg_dir(const char* variable, const fs::path& fallback) {
    fs::path base;
    if (const char* xdg = std::getenv(variable); xdg != nullptr && xdg[0] == '/') {
        base = fs::path(xdg);
    } else if (auto home = home_dir()) {
        base = *home / fallback;
    } else {
        return std::nullopt;
    }
    return base / "tallyrow";
}

}  // namespace

std::optional<fs::path> default_data_dir() {
    return xdg_dir("XDG_DATA_HOME", fs::path(".local") / "share");
}

std::optional<fs::path> default_state_dir() {
    return xdg_dir("XDG_STATE_HOME", fs::path(".local") / "state");
}

std::string machine_name(const std::optional<fs::path>& state_dir) {
    constexpr std::string_view KEY = "tallyrow/machine";
    std::optional<FileStore> store;
    if (state_dir) {
        store = FileStore::open(*state_dir);
        if (auto text = store->load(KEY); text && text->size() == 16 &&
                                          std::all_of(text->begin(), text->end(), [](char c) {
                                              return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                                          })) {
            return *text;
        }
    }
    std::random_device random;
    const uint64_t bits = (uint64_t{random()} << 32) ^ random();
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(bits));
    if (store) store->save(KEY, name);
    return name;
}

fs::path key_file(const fs::path& data_dir, std::string_view key) {
    const std::size_t slash = key.rfind('/');
    return data_dir / (slash == std::string_view::npos ? key : key.substr(slash + 1));
}

FileStore FileStore::open(std::optional<fs::path> data_dir, std::shared_ptr<DataLock> lock) {
    FileStore store;
    store.dir_ = std::move(data_dir);
    if (store.dir_) store.legacy_ = read_legacy(*store.dir_);
    store.lock_ = std::move(lock);
    if (store.dir_ && store.lock_ && store.lock_->state() != DataLock::State::Held) {
        // No save can work without the lock: the player hears of it before the first one.
        store.problem_ = store.lock_->state() == DataLock::State::Busy
                             ? SaveProblem{SaveProblem::Kind::Taken, 0}
                             : SaveProblem{SaveProblem::Kind::Failed, store.lock_->error()};
    }
    return store;
}

std::optional<std::string> FileStore::load(std::string_view key) const {
    try {
        if (dir_ && !names_no_file(key)) {
            FileText found = read_text_file(key_file(*dir_, key));
            if (found.text) {
                known_.insert_or_assign(std::string(key), Known{found.text, found.id});
                return std::move(found.text);
            }
            if (found.regular) {
                rejected_.emplace(key);
                known_.insert_or_assign(std::string(key), Known{std::nullopt, found.id});
            }
        }
        auto found = legacy_.find(key);
        if (found == legacy_.end()) return std::nullopt;
        if (!known_.contains(key)) {
            known_.insert_or_assign(std::string(key), Known{found->second, std::nullopt});
        }
        return found->second;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

void FileStore::keep_rejected(std::string_view key) {
    if (dir_ && !names_no_file(key)) rejected_.emplace(key);
    // Never written back, nor merged into what the game saves.
    if (auto found = known_.find(key); found != known_.end()) found->second.text.reset();
}

// Renames a rejected key file to "<name>.rejected" before it is replaced; 0, or the errno when
// it is there but could not be kept.
int FileStore::set_aside(std::string_view key, const fs::path& file) {
    auto pending = rejected_.find(key);
    if (pending == rejected_.end()) return 0;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        // Nothing to keep: the document came from the legacy file, which is never replaced.
        if (errno != ENOENT) return errno;
    } else if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        fs::path aside = file;
        aside += ".rejected";
        // A second name for the file rather than a move: the document's own name is never empty,
        // so a game or a sync tool reading it meanwhile still finds a whole file, until the save
        // that follows replaces it in one rename. A newer one replaces an older one.
        if (::unlink(aside.c_str()) != 0 && errno != ENOENT) return errno;
        if (::link(file.c_str(), aside.c_str()) != 0 && ::rename(file.c_str(), aside.c_str()) != 0) {
            return errno;
        }
        store_logger()->warn("kept the unreadable {} as {}", file.string(), aside.string());
    }
    rejected_.erase(pending);
    return 0;
}

void FileStore::save(std::string_view key, std::string_view fresh) {
    if (!dir_) return;
    std::string stamped;
    std::string_view value = fresh;
    if (const SyncedDocument* doc = synced_document(key); doc && doc->stamp) {
        std::optional<std::string_view> previous;
        if (auto found = known_.find(key); found != known_.end() && found->second.text) {
            previous = *found->second.text;
        }
        try {
            stamped = doc->stamp(fresh, previous, machine_, now());
            value = stamped;
        } catch (const std::bad_alloc&) {
        }
    }
    if (auto failed = write(key, value)) {
        problem_ = failed;
        try {
            unsaved_.insert_or_assign(std::string(key), std::string(value));
        } catch (const std::bad_alloc&) {
        }
        return;
    }
    if (auto done = unsaved_.find(key); done != unsaved_.end()) unsaved_.erase(done);
    // The save worked, so whatever stopped the others may be over too.
    save_unsaved();
    restore_missing(key);
}

void FileStore::restore_missing(std::string_view saved_key) {
    std::vector<std::pair<std::string, std::string>> missing;
    for (const auto& [key, known] : known_) {
        if (key == saved_key || !known.text || !known.id || unsaved_.contains(key)) continue;
        struct stat info {};
        if (::lstat(key_file(*dir_, key).c_str(), &info) != 0 && errno == ENOENT) {
            missing.emplace_back(key, *known.text);
        }
    }
    for (const auto& [key, text] : missing) {
        store_logger()->warn("{} went missing from {}: written again", key, dir_->string());
        if (auto failed = write(key, text)) {
            problem_ = failed;
            unsaved_.insert_or_assign(key, text);
        }
    }
}

bool FileStore::save_unsaved() {
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        if (auto failed = write(it->first, it->second)) {
            problem_ = failed;
            ++it;
        } else {
            it = unsaved_.erase(it);
        }
    }
    if (unsaved_.empty()) problem_.reset();
    return unsaved_.empty();
}

void FileStore::sync_as(std::string machine, std::function<double()> wall_clock) {
    machine_ = std::move(machine);
    clock_ = std::move(wall_clock);
}

std::vector<std::pair<std::string, std::string>> FileStore::take_changes() {
    std::vector<std::pair<std::string, std::string>> changes(
        std::make_move_iterator(changes_.begin()), std::make_move_iterator(changes_.end()));
    changes_.clear();
    return changes;
}

FileStore::Gathered FileStore::gather(std::string_view key, const fs::path& file,
                                      std::string value, double modified) {
    Gathered gathered;
    gathered.text = std::move(value);
    const SyncedDocument* doc = synced_document(key);
    if (!doc) return gathered;
    const std::optional<FileId> there = regular_file_id(file);
    const auto known = known_.find(key);
    // A file already known to be unreadable is only kept aside.
    const bool changed = there && (known == known_.end() || known->second.id != there) &&
                         !rejected_.contains(key);
    if (changed) {
        FileText theirs = read_text_file(file);
        std::optional<std::string> merged;
        if (theirs.text) {
            merged = doc->merge({gathered.text, modified}, {*theirs.text, theirs.id.modified()});
        }
        if (merged) {
            gathered.merged = *merged != gathered.text;
            gathered.on_disk = *merged == *theirs.text;
            gathered.text = std::move(*merged);
        } else {
            // Damaged on the way (a sync tool writing in place, say): kept aside, not merged.
            store_logger()->warn("{} changed on disk and cannot be read", file.string());
            rejected_.emplace(key);
        }
    }
    for (const fs::path& copy : conflict_copies(file.parent_path(), file.filename().native())) {
        FileText theirs = read_text_file(copy);
        std::optional<std::string> merged;
        if (theirs.text) {
            merged = doc->merge({gathered.text, modified}, {*theirs.text, theirs.id.modified()});
        }
        if (!merged) {
            gathered.unreadable.push_back(copy);
            continue;
        }
        if (*merged != gathered.text) {
            gathered.merged = true;
            gathered.on_disk = false;
            gathered.text = std::move(*merged);
        }
        gathered.taken.push_back(copy);
    }
    if (!gathered.taken.empty() || !gathered.unreadable.empty()) gathered.on_disk = false;
    return gathered;
}

void FileStore::settle_copies(const Gathered& gathered) {
    for (const fs::path& copy : gathered.taken) {
        if (::unlink(copy.c_str()) == 0) {
            store_logger()->info("merged and removed {}", copy.string());
        }
    }
    for (const fs::path& copy : gathered.unreadable) {
        const std::string name(*conflict_copy_of(copy.filename().native()));
        // Under the game's own name, where the sync tool's name would be merged again and again.
        for (int n = 1; n <= 100; ++n) {
            fs::path aside = copy.parent_path() /
                             (name + (n == 1 ? std::string(".conflict") : ".conflict-" +
                                                                              std::to_string(n)) +
                              ".rejected");
            if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) ==
                0) {
                store_logger()->warn("kept the unreadable {} as {}", copy.string(),
                                     aside.string());
                break;
            }
            if (errno != EEXIST) break;
        }
    }
}

void FileStore::refresh() {
    if (!dir_) return;
    if (lock_ && lock_->state() == DataLock::State::Busy) return;
    for (const SyncedDocument& doc : SYNCED_DOCUMENTS) {
        const std::string key(doc.key);
        const fs::path file = key_file(*dir_, key);
        const std::optional<FileId> there = regular_file_id(file);
        const auto known = known_.find(key);
        const bool changed = there && (known == known_.end() || known->second.id != there);
        if (!changed && conflict_copies(*dir_, file.filename().native()).empty()) continue;
        // What this game holds of the document: a save still waiting, or what it read or wrote.
        std::optional<std::string> ours;
        double modified = now();
        bool from_file = false;
        if (auto pending = unsaved_.find(key); pending != unsaved_.end()) {
            ours = pending->second;
        } else if (known != known_.end() && known->second.text) {
            ours = known->second.text;
            if (known->second.id) modified = known->second.id->modified();
        } else if (there) {
            // Nothing of it here yet: the file as it is, with its conflict copies.
            ours = read_text_file(file).text;
            from_file = true;
            if (there) modified = there->modified();
        }
        if (!ours) continue;
        const std::string before = from_file ? std::string() : *ours;
        if (auto failed = write(key, *ours, modified)) {
            problem_ = failed;
            unsaved_.insert_or_assign(key, *ours);
            continue;
        }
        unsaved_.erase(key);
        if (unsaved_.empty()) problem_.reset();
        if (auto now_known = known_.find(key);
            now_known != known_.end() && now_known->second.text && *now_known->second.text != before) {
            changes_.insert_or_assign(key, *now_known->second.text);
        }
    }
}

std::optional<SaveProblem> FileStore::write(std::string_view key, std::string_view value,
                                            std::optional<double> modified) {
    if (names_no_file(key)) {
        warn_save_failed(key, EINVAL);
        return SaveProblem{SaveProblem::Kind::Failed, EINVAL};
    }
    if (lock_) {
        switch (lock_->confirm()) {
            case DataLock::State::Held:
                break;
            case DataLock::State::Busy:
                store_logger()->warn("couldn't save {}: another game holds {}", key,
                                     dir_->string());
                return SaveProblem{SaveProblem::Kind::Taken, 0};
            case DataLock::State::Unavailable:
            case DataLock::State::ReadOnly:
                warn_save_failed(key, lock_->error());
                return SaveProblem{SaveProblem::Kind::Failed, lock_->error()};
        }
    }
    std::error_code ignored;
    fs::create_directories(*dir_, ignored);
    const fs::path file = key_file(*dir_, key);
    fs::path temp = file;
    temp.replace_extension("tmp");
    // Two running copies of the game share the temporary file's name: without the lock, one could
    // rename the other's half-written file into place. The kernel drops the lock if we are killed.
    Fd dir(::open(dir_->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        while (::flock(dir.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // Under the directory's lock, so nothing of this game's own comes between the look and the
    // rename; a sync tool may still, and its version is then merged at the next save.
    Gathered gathered = gather(key, file, std::string(value), modified.value_or(now()));
    if (gathered.on_disk && !rejected_.contains(key)) {
        if (auto id = regular_file_id(file)) {
            known_.insert_or_assign(std::string(key), Known{gathered.text, *id});
        }
        if (gathered.merged) changes_.insert_or_assign(std::string(key), gathered.text);
        return std::nullopt;
    }
    FileId written;
    int err = write_durably(temp, gathered.text, written);
    // A rejected document is never replaced before it has been kept: a save that cannot keep it
    // fails instead.
    if (err == 0) err = set_aside(key, file);
    if (err == 0 && ::rename(temp.c_str(), file.c_str()) != 0) err = errno;
    if (err == 0) {
        settle_copies(gathered);
        known_.insert_or_assign(std::string(key), Known{gathered.text, written});
        if (gathered.merged) changes_.insert_or_assign(std::string(key), gathered.text);
    }
    if (err != 0) {
        // Only a file this save created is removed: a link or a directory in its place stays.
        struct stat info {};
        if (::lstat(temp.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(temp.c_str());
        warn_save_failed(key, err);
        return SaveProblem{SaveProblem::Kind::Failed, err};
    }
    // The directory is not synced after the rename: the document on disk is whole either way (the
    // data was flushed before the rename), and a power cut can at most lose this one save, while a
    // second sync would add a disk wait to every move on the UI thread.
    return std::nullopt;
}

void FileStore::remove(std::string_view key) {
    if (!dir_) return;
    if (names_no_file(key)) {
        warn_save_failed(key, EINVAL);
        return;
    }
    // An empty key file wins over the legacy document; no file would let it answer again.
    if (legacy_.contains(key)) {
        save(key, {});
        return;
    }
    const fs::path file = key_file(*dir_, key);
    // Under the same lock as a save, so a save running in another copy is not cut in two.
    Fd dir(::open(dir_->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        if (errno != ENOENT) warn_save_failed(key, errno);
        return;
    }
    while (::flock(dir.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    // An unreadable file is kept aside as it would be before a save.
    int err = set_aside(key, file);
    if (err == 0 && ::unlink(file.c_str()) != 0 && errno != ENOENT) err = errno;
    if (err == 0) known_.erase(std::string(key));
    if (err != 0) warn_save_failed(key, err);
}

}  // namespace tallyrow
