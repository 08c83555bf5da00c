// The theme document as the game writes it: the bare name, or no document at all.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/state/clock.hpp"
#include "game/store/documents.hpp"
#include "game/store/host.hpp"
#include "game/store/restore.hpp"
#include "tests/store/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

TEST(ThemeChoice, IsWrittenAsTheBareNameThatTheReaderTakes) {
    TempDir tmp;
    DesktopHost host(FileStore::open(tmp.path()), std::nullopt);
    for (const char* name : {"dark", "white", "autumn"}) {
        save_theme(host, name);
        // Byte for byte: no line end, no quotes, nothing a hand-written file would not hold.
        EXPECT_EQ(read_file(tmp.path() / "theme"), name);
        EXPECT_EQ(read_theme(read_file(tmp.path() / "theme")), name);
        EXPECT_FALSE(fs::exists(tmp.path() / "theme.tmp"));
    }
}

TEST(ThemeChoice, LikeTheDesktopRemovesTheDocument) {
    TempDir tmp;
    DesktopHost host(FileStore::open(tmp.path()), std::nullopt);
    save_theme(host, std::nullopt);  // nothing there yet: nothing to do, no file made
    EXPECT_FALSE(fs::exists(tmp.path() / "theme"));
    write_file(tmp.path() / "theme", "Dark\n");  // written by hand, not a theme name
    save_theme(host, "dark");
    EXPECT_EQ(host.load(THEME_KEY), "dark");
    save_theme(host, std::nullopt);
    EXPECT_FALSE(fs::exists(tmp.path() / "theme"));
    EXPECT_FALSE(host.load(THEME_KEY));
    // A name that is no theme is no choice either.
    save_theme(host, "sepia");
    EXPECT_FALSE(fs::exists(tmp.path() / "theme"));
}

TEST(ThemeChoice, LikeTheDesktopOutranksTheOlderStateFile) {
    TempDir tmp;
    const std::string legacy = R"({"tallyrow/theme":"dark"})";
    write_file(tmp.path() / "state.json", legacy);
    DesktopHost host(FileStore::open(tmp.path()), std::nullopt);
    save_theme(host, std::nullopt);
    // An empty document, so the old file's "dark" no longer answers, here or at the next start.
    EXPECT_EQ(host.load(THEME_KEY), "");
    EXPECT_EQ(FileStore::open(tmp.path()).load(THEME_KEY), "");
    EXPECT_FALSE(chosen_theme(""));
    EXPECT_EQ(read_file(tmp.path() / "state.json"), legacy);
}

TEST(ThemeChoice, AnUnreadableThemeFileIsKeptAsideBeforeItGoes) {
    TempDir tmp;
    write_file(tmp.path() / "theme", "\xff\xfe");
    FileStore store = FileStore::open(tmp.path());
    EXPECT_FALSE(store.load(THEME_KEY));
    store.remove(THEME_KEY);
    EXPECT_FALSE(fs::exists(tmp.path() / "theme"));
    EXPECT_EQ(read_file(tmp.path() / "theme.rejected"), "\xff\xfe");
}

TEST(ThemeChoice, RestoreTellsWhetherTheDocumentChoseATheme) {
    const ManualClock clock(20000 * 86400.0);
    struct Case {
        std::optional<std::string> document;
        const char* theme;
        bool chosen;
    };
    const Case cases[] = {
        {std::nullopt, "autumn", false}, {"", "autumn", false},      {"autumn", "autumn", true},
        {"dark", "dark", true},          {"white", "white", true},   {"dark\n", "autumn", false},
        {"Dark", "autumn", false},       {"sepia", "autumn", false},
    };
    for (const Case& c : cases) {
        MemoryHost host;
        if (c.document) host.documents[std::string(THEME_KEY)] = *c.document;
        const Restored restored = restore_game(host, clock, 42);
        EXPECT_EQ(restored.theme, c.theme) << c.document.value_or("(none)");
        EXPECT_EQ(restored.theme_chosen, c.chosen) << c.document.value_or("(none)");
    }
}

}  // namespace
}  // namespace tallyrow
