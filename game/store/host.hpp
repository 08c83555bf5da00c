#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/store/filestore.hpp"

namespace tallyrow {

// Space at the window's edges that the game keeps clear, in logical pixels.
struct Insets {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;

    friend bool operator==(const Insets&, const Insets&) = default;
};

// The game's one way to its platform: storage, screen insets, feedback, sharing and the link the
// program was opened with. Called from the UI thread only.
class Host {
  public:
    virtual ~Host() = default;

    // The document stored under `key`, or none.
    virtual std::optional<std::string> load(std::string_view key) = 0;
    // Replaces the whole document under `key`. A failure is logged and shows in save_problem.
    virtual void save(std::string_view key, std::string_view value) = 0;
    // Why the game's progress is not being saved now; none while saving works.
    virtual std::optional<SaveProblem> save_problem() const { return std::nullopt; }
    // Removes the document under `key`, so that a load finds none. A host that cannot remove
    // stores it empty, which the theme's reader takes for no choice.
    virtual void remove(std::string_view key) { save(key, {}); }
    // The document under `key` was loaded but is not acceptable: the game starts without it, and
    // a host that can keeps it aside before the next save replaces it.
    virtual void keep_rejected(std::string_view) {}
    // Documents that another machine changed (through a sync tool) are merged with what this
    // game saved: refresh looks for them now; take_changes hands over, once each, the merged
    // documents that differ from what the game holds, by key, for it to take in.
    virtual void refresh() {}
    virtual std::vector<std::pair<std::string, std::string>> take_changes() { return {}; }
    // Writes again what could not be saved before; true when everything is saved.
    virtual bool save_unsaved() { return !save_problem(); }
    virtual Insets insets() const = 0;
    // A haptic or sound cue of kind 0 (light), 1 (medium) or 2 (success).
    virtual void feedback(uint8_t kind) = 0;
    // True when the platform took the text (a share sheet); false to fall back to the clipboard.
    virtual bool share(std::string_view text) = 0;
    // The link or share code the program was opened with.
    virtual std::optional<std::string> launch_link() = 0;
};

// Keeps everything in memory and records what the game asked of it.
class MemoryHost final : public Host {
  public:
    std::map<std::string, std::string, std::less<>> documents;
    std::vector<std::pair<std::string, std::string>> saves;  // every save, in order
    std::vector<std::string> removed;                        // every remove, in order
    std::vector<std::string> rejected;                       // keys handed to keep_rejected
    std::vector<uint8_t> feedbacks;
    std::vector<std::string> shared;
    std::optional<std::string> link;
    Insets screen_insets;
    bool share_accepts = false;
    std::optional<SaveProblem> problem;
    // Merged documents as a file store would hand them over, and how often the game looked.
    std::vector<std::pair<std::string, std::string>> changes;
    int refreshes = 0;

    std::optional<std::string> load(std::string_view key) override;
    void refresh() override { ++refreshes; }
    std::vector<std::pair<std::string, std::string>> take_changes() override {
        return std::exchange(changes, {});
    }
    void save(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    void keep_rejected(std::string_view key) override { rejected.emplace_back(key); }
    std::optional<SaveProblem> save_problem() const override { return problem; }
    Insets insets() const override { return screen_insets; }
    void feedback(uint8_t kind) override { feedbacks.push_back(kind); }
    bool share(std::string_view text) override;
    std::optional<std::string> launch_link() override { return link; }
};

// The Linux desktop: files in the data directory and the first command-line argument. No insets,
// no feedback, and sharing always falls back to the clipboard.
class DesktopHost final : public Host {
  public:
    DesktopHost(FileStore store, std::optional<std::string> link)
        : store_(std::move(store)), link_(std::move(link)) {}

    // The first argument after the program's name; none when it is missing or not UTF-8.
    static std::optional<std::string> first_argument(int argc, const char* const* argv);

    std::optional<std::string> load(std::string_view key) override { return store_.load(key); }
    void save(std::string_view key, std::string_view value) override { store_.save(key, value); }
    void remove(std::string_view key) override { store_.remove(key); }
    void keep_rejected(std::string_view key) override { store_.keep_rejected(key); }
    std::optional<SaveProblem> save_problem() const override { return store_.problem(); }
    void refresh() override { store_.refresh(); }
    std::vector<std::pair<std::string, std::string>> take_changes() override {
        return store_.take_changes();
    }
    bool save_unsaved() override { return store_.save_unsaved(); }
    Insets insets() const override { return {}; }
    void feedback(uint8_t) override {}
    bool share(std::string_view) override { return false; }
    std::optional<std::string> launch_link() override { return link_; }

    const FileStore& store() const { return store_; }

  private:
    FileStore store_;
    std::optional<std::string> link_;
};

}  // namespace tallyrow
