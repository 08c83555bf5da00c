/*
 * MemoryHost keeps documents in a map and logs every save, remove and share in order, while
 * DesktopHost::first_argument turns the command line into a launch link.
 */
#include "game/store/host.hpp"

#include "game/store/utf8.hpp"

namespace tallyrow {

std::optional<std::string> MemoryHost::load(std::string_view key) {
    auto found = documents.find(key);
    if (found == documents.end()) return std::nullopt;
    return found->second;
}

void MemoryHost::save(std::string_view key, std::string_view value) {
    documents.insert_or_assign(std::string(key), std::string(value));
    // documents holds only the latest value per key; saves keeps every call, repeats included.
    saves.emplace_back(key, value);
}

void MemoryHost::remove(std::string_view key) {
    if (auto found = documents.find(key); found != documents.end()) documents.erase(found);
    // Logged even when no document existed under the key.
    removed.emplace_back(key);
}

bool MemoryHost::share(std::string_view text) {
    shared.emplace_back(text);
    return share_accepts;
}

std::optional<std::string> DesktopHost::first_argument(int argc, const char* const* argv) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return std::nullopt;
    std::string_view arg(argv[1]);
    // An argument that is not UTF-8 is treated as if none was given.
    if (!is_utf8(arg)) return std::nullopt;
    return std::string(arg);
}

}  // namespace tallyrow
