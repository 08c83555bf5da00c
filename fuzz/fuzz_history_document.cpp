// The history-document reader on arbitrary text. An accepted history writes back to the same
// entries, and the time repair of the restore runs on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/store/documents.hpp"
#include "game/store/restore.hpp"
#include "fuzz/check.hpp"

using namespace tallyrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto history = read_history(text);
    if (!history) return 0;

    const std::string written = write_history(*history);
    FUZZ_CHECK(written.find_first_of(" \t\r\n") == std::string::npos);
    const auto again = read_history(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *history);
    FUZZ_CHECK(write_history(*again) == written);

    repair_times(*history);
    FUZZ_CHECK(history->size() == again->size());
    FUZZ_CHECK(read_history(write_history(*history)).has_value());
    return 0;
}
