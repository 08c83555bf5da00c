// Writes a history document of N varied entries, ending at the time given (seconds since 1970),
// for starting the real game with a long history: tests/a11y and bench/a11y_cost.sh.
//
//   write_history N SECONDS > DATA/tallyrow/history
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/history_sample.hpp"
#include "game/store/documents.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ENTRIES SECONDS\n", argv[0]);
        return 2;
    }
    const auto entries = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
    const tallyrow::ManualClock wall(std::strtod(argv[2], nullptr));
    const std::string text =
        tallyrow::write_history(tallyrow::game_with_history(entries, wall).history);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
