#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/store/support.hpp"

namespace tallyrow::reliability {

// The store tests' temporary directory and environment guard serve here too.
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

// A count taken from the environment, so a long run needs no rebuild; `fallback` otherwise.
inline uint64_t env_count(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 10);
}

}  // namespace tallyrow::reliability
