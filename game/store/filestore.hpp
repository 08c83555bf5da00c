#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyrow {

// The spdlog logger that store warnings go to.
inline constexpr const char* STORE_LOGGER = "tallyrow_game::store";

// The largest file the store reads. Anything larger counts as unreadable: the game's largest
// document, a history of 1000 entries, is about 350 kB, and a file far beyond that is damaged or
// planted, and reading it whole could exhaust memory.
inline constexpr std::size_t MAX_DOCUMENT_BYTES = std::size_t{16} << 20;

class DataLock;

// What tells one version of a file from another: a sync tool replaces a file through a rename
// (a new inode) or writes it in place (a new size or modification time).
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_s = 0;
    int64_t modified_ns = 0;

    double modified() const { return static_cast<double>(modified_s) + modified_ns * 1e-9; }
    friend bool operator==(const FileId&, const FileId&) = default;
};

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

// Where what belongs to this machine alone is kept (the window's size, the machine's name):
// "tallyrow" under $XDG_STATE_HOME when that is an absolute path, otherwise under
// ~/.local/state. None when no home directory can be found.
std::optional<std::filesystem::path> default_state_dir();

// The name under which this machine counts its solves in the synced documents: 16 hexadecimal
// digits, made at random once and kept in the file "machine" of the state directory. Where it
// cannot be kept, a new one each run (solves are still never counted twice).
std::string machine_name(const std::optional<std::filesystem::path>& state_dir);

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

    // Keeping the folder in step with other machines. `machine` names this one in the documents
    // (its solves are counted under it); `wall_clock` gives seconds since the epoch, for the time
    // of a save and of a change of the settings. Without it every document is still merged, and
    // the solves of this store count under "".
    void sync_as(std::string machine, std::function<double()> wall_clock);

    // A merged document (SYNCED_DOCUMENTS) is never written over blind: before a save, a file
    // that changed since this store last read or wrote it (device, inode, size, modification
    // time) is read and merged with the new value, and so is every conflict copy a sync tool
    // left beside it; the copies are removed once the merged document is written (one that
    // cannot be read is kept aside as "<name>.conflict.rejected"). After a save succeeds, every
    // document this store read or wrote that is missing from the folder now (moved aside or
    // deleted while the game runs) is written again.
    //
    // Looks for documents that changed on disk, or gained conflict copies, since this store last
    // read or wrote them, and merges them with what it holds, writing the merged document back
    // only where the file does not hold it already. What changed is then in take_changes().
    void refresh();

    // The merged documents whose text differs from what the game last handed to save or read,
    // each once, by key: the game takes them in so that its next save keeps them.
    std::vector<std::pair<std::string, std::string>> take_changes();

    // Writes again every document whose save failed; true when nothing is left unsaved.
    bool save_unsaved();

  private:
    // What this store last read from or wrote to a key file.
    struct Known {
        std::optional<std::string> text;  // none once the document was rejected
        std::optional<FileId> id;         // none when it came from "state.json"
    };
    // A document as the folder gives it now, merged into the value about to be written.
    struct Gathered {
        std::string text;
        bool merged = false;                       // something from disk changed the value
        bool on_disk = false;                      // the key file holds exactly `text` already
        std::vector<std::filesystem::path> taken;  // conflict copies merged in
        std::vector<std::filesystem::path> unreadable;
    };

    int set_aside(std::string_view key, const std::filesystem::path& file);
    // `modified`: when the value changed; now when none is given.
    std::optional<SaveProblem> write(std::string_view key, std::string_view value,
                                     std::optional<double> modified = std::nullopt);
    Gathered gather(std::string_view key, const std::filesystem::path& file, std::string value,
                    double modified);
    void settle_copies(const Gathered& gathered);
    void restore_missing(std::string_view saved_key);
    double now() const { return clock_ ? clock_() : 0.0; }

    std::optional<std::filesystem::path> dir_;
    std::map<std::string, std::string, std::less<>> legacy_;
    // Keys whose file is kept aside at their next save. A load may add one: it changes nothing
    // that a reader of the store can see.
    mutable std::set<std::string, std::less<>> rejected_;
    std::shared_ptr<DataLock> lock_;
    // The latest value of each document whose save failed.
    std::map<std::string, std::string, std::less<>> unsaved_;
    std::optional<SaveProblem> problem_;
    mutable std::map<std::string, Known, std::less<>> known_;
    std::map<std::string, std::string, std::less<>> changes_;
    std::string machine_;
    std::function<double()> clock_;
};

}  // namespace tallyrow
