/*
 * Test helpers for the file store tests: whole-file reading and writing, and three guards that
 * change shared process state when built and undo it when destroyed. ScopedEnv records a
 * variable's old value before setting or unsetting it, TempDir makes a unique directory and
 * removes its whole tree, and LogCapture swaps the store's named spdlog logger for one writing
 * into a string, then restores the earlier one. Copying is deleted on each guard, so the undo runs
 * once.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "game/store/filestore.hpp"

namespace tallyrow::testing {

inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Read before setenv or unsetenv, and copied into a string, because the pointer getenv
        // returns need not stay valid once the variable changes.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = base / "tallyrow-test-XXXXXX";
        // mkdtemp rewrites the trailing six X's in place, so it needs the string's writable
        // buffer.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Routes the store's logger into a string for the life of the object.
class LogCapture {
  public:
    LogCapture() {
        // The sink holds a reference to stream_, so the logger must be dropped before this object
        // dies.
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_st>(stream_);
        sink->set_pattern("%l %n: %v");
        previous_ = spdlog::get(STORE_LOGGER);
        // register_logger throws when the name is already taken, so the old logger is dropped
        // first.
        spdlog::drop(STORE_LOGGER);
        auto logger = std::make_shared<spdlog::logger>(STORE_LOGGER, sink);
        logger->set_level(spdlog::level::trace);
        spdlog::register_logger(logger);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() {
        spdlog::drop(STORE_LOGGER);
        if (previous_) spdlog::register_logger(previous_);
    }
    std::string text() const { return stream_.str(); }

  private:
    std::ostringstream stream_;
    std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace tallyrow::testing
