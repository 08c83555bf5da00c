#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tallyrow {

// The spdlog logger that store warnings go to.
inline constexpr const char* STORE_LOGGER = "tallyrow_game::store";

// "tallyrow" under $XDG_DATA_HOME when that is an absolute path, otherwise under
// ~/.local/share, the home directory taken from $HOME when it is not empty and from the user
// database otherwise. None when no home directory can be found.
std::optional<std::filesystem::path> default_data_dir();

// The file that holds `key`: the data directory joined with the key's last "/"-separated part.
std::filesystem::path key_file(const std::filesystem::path& data_dir, std::string_view key);

// One file per key in the data directory, replaced whole on every save, with a read-only
// fallback to the older single "state.json" that maps keys to documents.
class FileStore {
  public:
    // Reads "state.json" once; with no directory nothing is ever read or written.
    static FileStore open(std::optional<std::filesystem::path> data_dir);

    const std::optional<std::filesystem::path>& data_dir() const { return dir_; }

    // The key file's text, even when empty; when it is missing, unreadable or not UTF-8, the
    // legacy document for the key, or none.
    std::optional<std::string> load(std::string_view key) const;

    // Writes the value to a temporary file, flushes it to disk and renames it over the key file,
    // so a crash at any moment leaves either the old or the new document. A failure is logged as
    // a warning and leaves the previous document in place.
    void save(std::string_view key, std::string_view value);

  private:
    std::optional<std::filesystem::path> dir_;
    std::map<std::string, std::string, std::less<>> legacy_;
};

}  // namespace tallyrow
