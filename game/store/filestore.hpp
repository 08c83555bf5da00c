#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tallyrow {

// The spdlog logger that store warnings go to.
inline constexpr const char* STORE_LOGGER = "tallyrow_game::store";

// The largest file the store reads. Anything larger counts as unreadable: the game's largest
// document, a history of 1000 entries, is about 350 kB, and a file far beyond that is damaged or
// planted, and reading it whole could exhaust memory.
inline constexpr std::size_t MAX_DOCUMENT_BYTES = std::size_t{16} << 20;

class DataLock;

// Why the game's progress is not being saved.
struct SaveProblem {
    enum class Kind {
        Failed,  // the system refused the save; `error` is its errno
        Taken,   // another game took the data directory while this one ran
    };
    Kind kind = Kind::Failed;
    int error = 0;

    friend bool operator==(const SaveProblem&, const SaveProblem&) = default;
};

// "tallyrow" under $XDG_DATA_HOME when that is an absolute path, otherwise under
// ~/.local/share, the home directory taken from $HOME when it is not empty and from the user
// database otherwise. None when no home directory can be found.
std::optional<std::filesystem::path> default_data_dir();

// The system's words for an errno in English, whatever the player's language: for log lines.
std::string error_text(int err);

// The file that holds `key`: the data directory joined with the key's last "/"-separated part.
std::filesystem::path key_file(const std::filesystem::path& data_dir, std::string_view key);

// One file per key in the data directory, replaced whole on every save, with a read-only
// fallback to the older single "state.json" that maps keys to documents.
class FileStore {
  public:
    // Reads "state.json" once; with no directory nothing is ever read or written. With a lock,
    // every save first confirms that this process still holds the directory (retaking a lock
    // file that went missing), and nothing is written while it does not.
    static FileStore open(std::optional<std::filesystem::path> data_dir,
                          std::shared_ptr<DataLock> lock = nullptr);

    const std::optional<std::filesystem::path>& data_dir() const { return dir_; }

    // The key file's text, even when empty; when it is missing, unreadable, larger than
    // MAX_DOCUMENT_BYTES or not UTF-8, the legacy document for the key, or none. A key file that
    // is there but unreadable is kept aside at the next save, as with keep_rejected.
    std::optional<std::string> load(std::string_view key) const;

    // The document under `key` was read but not accepted. Before the next save of the key
    // replaces its file, the file is renamed to "<name>.rejected" beside it (replacing an older
    // one), with one warning naming it, so a damaged document can still be recovered by hand.
    void keep_rejected(std::string_view key);

    // Writes the value to a new temporary file, flushes it to disk and renames it over the key
    // file, so a crash at any moment leaves either the old or the new document. A failure is
    // logged as a warning, removes the temporary file and leaves the previous document in place.
    // A document whose save failed is written again at every later save of any key, until it
    // succeeds or a newer value of its own replaces it.
    void save(std::string_view key, std::string_view value);

    // Why the latest save failed while some document is still unsaved; none once every document
    // is saved. A lock that could not be taken because the directory cannot be written counts
    // from the start, before anything is saved.
    const std::optional<SaveProblem>& problem() const { return problem_; }

    // Removes the key file, so that the key has no document any more. When "state.json" holds
    // the key, which would answer again, the key file is saved empty instead. A failure is logged
    // as save's are.
    void remove(std::string_view key);

  private:
    int set_aside(std::string_view key, const std::filesystem::path& file);
    std::optional<SaveProblem> write(std::string_view key, std::string_view value);

    std::optional<std::filesystem::path> dir_;
    std::map<std::string, std::string, std::less<>> legacy_;
    // Keys whose file is kept aside at their next save. A load may add one: it changes nothing
    // that a reader of the store can see.
    mutable std::set<std::string, std::less<>> rejected_;
    std::shared_ptr<DataLock> lock_;
    // The latest value of each document whose save failed.
    std::map<std::string, std::string, std::less<>> unsaved_;
    std::optional<SaveProblem> problem_;
};

}  // namespace tallyrow
