// The legacy "state.json" on arbitrary bytes, read through the real FileStore from a private
// directory. Compared with a plain JSON parse: a valid object of strings answers each key with
// its last value; anything else answers nothing. Whatever it answers goes on to the readers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/store/documents.hpp"
#include "game/store/filestore.hpp"
#include "game/store/utf8.hpp"
#include "fuzz/check.hpp"

using namespace tallyrow;
namespace fs = std::filesystem;

namespace {

const fs::path& private_dir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tallyrow-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(private_dir(), ignored);
        });
        return fs::path(made);
    }();
    return dir;
}

// The members of the text when it is exactly one JSON object of strings, later duplicates winning.
std::optional<nlohmann::json> plain_object(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;  // the plain parser skips a BOM
    // ... and stops at a NUL byte, while the store refuses a document that holds one.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    for (const auto& item : doc.items()) {
        if (!item.value().is_string()) return std::nullopt;
    }
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(private_dir() / "state.json", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const FileStore store = FileStore::open(private_dir());

    const auto expected = is_utf8(text) ? plain_object(text) : std::nullopt;
    for (std::string_view key : {GAME_KEY, HISTORY_KEY, THEME_KEY, std::string_view("tallyrow/x")}) {
        const auto value = store.load(key);
        if (expected && expected->contains(key)) {
            FUZZ_CHECK(value.has_value());
            FUZZ_CHECK(*value == (*expected)[std::string(key)].get<std::string>());
        } else {
            FUZZ_CHECK(!value.has_value());
        }
        if (!value) continue;
        if (key == GAME_KEY) (void)read_game(*value);
        if (key == HISTORY_KEY) (void)read_history(*value);
        if (key == THEME_KEY) (void)read_theme(*value);
    }
    return 0;
}
