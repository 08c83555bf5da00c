#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/puzzle.hpp"

namespace tallyrow {

// "4271=35" or "4271=35:+++---"; the operator part only when the pool is short of some kind.
std::string puzzle_text(const Puzzle& puzzle);

// The puzzle a text names, solved afresh; empty when the text is malformed or has no solution.
std::optional<Puzzle> parse_puzzle_text(std::string_view text);

// base64url (no padding) of the puzzle text, with "~seconds" when a time is given.
std::string encode_code(const Puzzle& puzzle, std::optional<uint32_t> seconds);

struct DecodedCode {
    Puzzle puzzle;
    std::optional<uint32_t> seconds;

    friend bool operator==(const DecodedCode&, const DecodedCode&) = default;
};

// A whole link (the part after its last '#') or a bare code; empty when unreadable.
std::optional<DecodedCode> decode_code(std::string_view input);

}  // namespace tallyrow
