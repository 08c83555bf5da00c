#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallyrow {

// Shortest decimal text that reads back to the same value of the type; whole values in plain
// notation keep ".0" (35.0), very large or small ones use an exponent (1e30); not finite: "null".
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);

enum class DuplicateKeys {
    // The member's value becomes a discarded marker, which no typed reader accepts.
    Poison,
    // The last occurrence wins.
    LastWins,
};

// Reads one JSON value surrounded by nothing but JSON whitespace. Containers nested deeper than a
// stored document can ever need are skipped without recursion and left as a discarded marker, so
// an enormous nesting inside an ignored member costs nothing. Empty on any malformed text, and on
// any text that holds a NUL byte.
std::optional<nlohmann::json> parse_json(std::string_view text, DuplicateKeys duplicates);

// Reads a JSON array as parse_json reads a value, but hands each element to `each` as soon as it
// is complete instead of keeping it: only one element is held at a time, however long the array.
// False on malformed text, on a value that is not an array, or when `each` returns false (which
// ends the reading there).
bool parse_json_array(std::string_view text, DuplicateKeys duplicates,
                      const std::function<bool(nlohmann::json&&)>& each);

}  // namespace tallyrow
