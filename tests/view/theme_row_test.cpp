// The settings panel's "Colours" row: a palette chosen by pointer or keys shows at once and is
// stored as the bare name that every version reads; "Like the desktop" removes the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/store/documents.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/screens.hpp"
#include "panel_support.hpp"
#include "tests/store/support.hpp"

namespace tallyrow::panel_test {
namespace {

// Key under which the palette is saved with the host; through DesktopHost and FileStore it becomes
// the file "theme" under the store's directory, as the second test checks.
const char* const THEME_DOCUMENT = "tallyrow/theme";

class ThemeRowTest : public PanelTest {
  protected:
    // Opens the panel through menu entry 1 and fails the test unless a settings snapshot was
    // taken.
    void open_settings() {
        open_from_menu(1);
        ASSERT_TRUE(view->state().settings_snapshot);
        // The row is the last: scrolled into sight, as a player would.
        view->wheel({2, 300}, -1e6f, ScrollUnit::Pixels, now);
        draw();
    }
    // Screen rectangle of a palette's card: the grid gives it in panel coordinates, and
    // subtracting the panel's scroll, kept in history_scroll, puts it where a tap lands.
    Rect card(ThemeChoice choice) const {
        const Layout lay = layout();
        Rect r = settings_place_rect(settings_grid(lay), lay, SETTINGS_ROW_THEME,
                                     static_cast<std::size_t>(choice));
        r.y -= view->state().history_scroll;
        return r;
    }
    // The radio buttons in the order the view lists its nodes, which the group test relies on.
    std::vector<Node> radios() const {
        std::vector<Node> out;
        for (const Node& n : view->nodes()) {
            if (n.role == NodeRole::RadioButton) out.push_back(n);
        }
        return out;
    }
    // Index of the first node with this name; when none has it, a failure is recorded and the
    // list's size comes back, which is no valid index.
    std::size_t node_named(const std::string& name) const {
        const std::vector<Node>& list = view->nodes();
        const auto it = std::ranges::find_if(list, [&](const Node& n) { return n.name == name; });
        EXPECT_NE(it, list.end()) << name;
        return static_cast<std::size_t>(it - list.begin());
    }
    void press_key(Key key) {
        view->key(KeyPress::of(key), now);
        draw();
    }
};

TEST_F(ThemeRowTest, ATappedPaletteShowsAtOnceAndIsStoredAsItsBareName) {
    start();
    open_settings();
    ASSERT_GT(view->state().history_scroll, 0) << "the row is below the fold at 430 x 860";
    struct Case {
        ThemeChoice choice;
        std::optional<std::string> document;  // none: no document at all
        const char* palette;
    };
    // The desktop prefers dark here: "Like the desktop" shows dark.
    view->set_desktop_dark(true);
    // Saves already made before the taps, so that only the taps' saves are counted below.
    const std::size_t saves = host->saves.size();
    const Case cases[] = {
        {ThemeChoice::Dark, "dark", "dark"},
        {ThemeChoice::White, "white", "white"},
        {ThemeChoice::Desktop, std::nullopt, "dark"},
        {ThemeChoice::Autumn, "autumn", "autumn"},
    };
    // Each tap must change the theme, the drawn background and the stored document before the next
    // card is tapped, so the cases build on one another.
    for (const Case& c : cases) {
        tap(centre_of(card(c.choice)));
        const Frame frame = draw();
        EXPECT_EQ(view->theme_choice(), c.choice) << c.palette;
        EXPECT_EQ(view->theme().name, c.palette);
        EXPECT_EQ(frame.background, theme_by_name(c.palette).window) << "drawn so at once";
        const auto stored = host->documents.find(THEME_DOCUMENT);
        if (c.document) {
            ASSERT_NE(stored, host->documents.end()) << c.palette;
            EXPECT_EQ(stored->second, *c.document);
            EXPECT_EQ(read_theme(stored->second), c.palette) << "as every version reads it";
        } else {
            // Choosing the desktop deletes the key rather than storing a name.
            EXPECT_EQ(stored, host->documents.end()) << "removed";
        }
        EXPECT_EQ(view->state().overlay, Overlay::Settings) << "the panel stays open";
    }
    // Only the palette's document: the game's stays as it was.
    for (std::size_t i = saves; i < host->saves.size(); ++i) {
        EXPECT_EQ(host->saves[i].first, THEME_DOCUMENT);
    }
    // Four taps, but Desktop removes rather than saves, so three saves.
    EXPECT_EQ(host->saves.size(), saves + 3);
}

TEST_F(ThemeRowTest, TheDocumentIsTheFileAnOlderVersionReads) {
    testing::TempDir dir;
    // A real FileStore over a temporary directory, so the test sees the bytes on disk.
    auto h = std::make_unique<DesktopHost>(FileStore::open(dir.path()), std::nullopt);
    view = std::make_unique<GameView>(std::move(h), GameState::fresh(Rng(11), wall),
                                      theme_by_name("autumn"), wall, measure);
    draw();
    open_settings();
    const std::filesystem::path file = dir.path() / "theme";
    for (const char* name : {"dark", "white", "autumn"}) {
        tap(centre_of(card(theme_choice_of(name))));
        EXPECT_EQ(testing::read_file(file), name) << "no line end, no quotes";
    }
    tap(centre_of(card(ThemeChoice::Desktop)));
    EXPECT_FALSE(std::filesystem::exists(file));

    // And the next start reads the choice back.
    tap(centre_of(card(ThemeChoice::White)));
    // The first view goes away before a second host opens the same directory, and restore then
    // reads only what was written there.
    view.reset();
    auto again = std::make_unique<DesktopHost>(FileStore::open(dir.path()), std::nullopt);
    const GameView restored = GameView::restore(std::move(again), wall, measure);
    EXPECT_EQ(restored.theme_choice(), ThemeChoice::White);
    EXPECT_EQ(restored.theme().name, "white");
}

TEST_F(ThemeRowTest, KeysMoveAlongThePalettesAndChooseOne) {
    start();
    open_from_menu(1);
    view->set_desktop_dark(true);
    draw();
    // Focus starts on the first card; the palettes run Like the desktop, Autumn, White, Dark, so
    // two Rights reach White.
    view->set_focus(node_named("Like the desktop"));
    press_key(Key::Right);
    press_key(Key::Right);
    ASSERT_EQ(view->nodes()[*view->focus()].name, "White");
    EXPECT_GT(view->state().history_scroll, 0) << "the focus scrolled the row into sight";
    press_key(Key::Enter);
    EXPECT_EQ(view->theme_choice(), ThemeChoice::White);
    EXPECT_EQ(host->documents[THEME_DOCUMENT], "white");
    // Left from White lands on Autumn and Space chooses it like Enter; one more Left reaches Like
    // the desktop.
    press_key(Key::Left);
    press_key(Key::Space);
    EXPECT_EQ(view->theme_choice(), ThemeChoice::Autumn);
    press_key(Key::Left);
    press_key(Key::Enter);
    EXPECT_EQ(view->theme_choice(), ThemeChoice::Desktop);
    EXPECT_EQ(view->theme().name, "dark");
    // With the desktop dark, choosing Like the desktop shows dark and leaves no stored document.
    EXPECT_FALSE(host->documents.contains(THEME_DOCUMENT));

    // The row is one Tab stop, on the palette chosen.
    press_key(Key::Right);
    press_key(Key::Enter);
    ASSERT_EQ(view->theme_choice(), ThemeChoice::Autumn);
    std::vector<std::string> tabbed;
    // Every Tab stop among sixty that lands on a radio button must be Autumn, the checked palette,
    // and at least one must land there.
    for (int i = 0; i < 60; ++i) {
        press_key(Key::Tab);
        const Node& at = view->nodes()[*view->focus()];
        if (at.role == NodeRole::RadioButton) tabbed.push_back(at.name);
    }
    ASSERT_FALSE(tabbed.empty());
    EXPECT_TRUE(std::ranges::all_of(tabbed, [](const std::string& n) { return n == "Autumn"; }))
        << tabbed.size();
}

TEST_F(ThemeRowTest, ThePalettesAreRadioButtonsInAGroupNamedColours) {
    start();
    open_settings();
    std::vector<Node> list = radios();
    // Exactly four palettes, in the order their cards sit in the row.
    ASSERT_EQ(list.size(), 4u);
    const std::vector<std::string> names{"Like the desktop", "Autumn", "White", "Dark"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, names[i]);
        EXPECT_TRUE(list[i].focusable);
        EXPECT_EQ(list[i].checked, i == 1) << "the view was made in autumn: " << names[i];
        ASSERT_TRUE(list[i].parent);
        EXPECT_EQ(view->nodes()[*list[i].parent].name, "Colours");
        EXPECT_EQ(list[i].group, list[0].group) << "arrows move along the row";
    }
    // Pressed as a screen reader presses it.
    view->activate(node_named("Dark"), now);
    draw();
    list = radios();
    // After activating Dark, exactly one button is checked and it is the last one, Dark.
    EXPECT_EQ(std::ranges::count_if(list, [](const Node& n) { return n.checked == true; }), 1);
    EXPECT_EQ(list[3].checked, true);
    EXPECT_EQ(view->theme().name, "dark");
}

TEST_F(ThemeRowTest, LikeTheDesktopFollowsTheDesktopAndAChosenPaletteDoesNot) {
    start();
    // Set directly rather than through the panel, so any save here could only come from following
    // the desktop.
    view->set_theme_choice(ThemeChoice::Desktop);
    view->set_desktop_dark(true);
    EXPECT_EQ(view->theme().name, "dark");
    view->set_desktop_dark(false);
    EXPECT_EQ(view->theme().name, "autumn");
    EXPECT_TRUE(host->saves.empty()) << "following the desktop stores nothing";

    open_settings();
    // Once White is chosen, a later change of the desktop must not change the palette.
    tap(centre_of(card(ThemeChoice::White)));
    view->set_desktop_dark(true);
    EXPECT_EQ(view->theme().name, "white");
    // The desktop's latest word counts the moment the choice goes back to it.
    tap(centre_of(card(ThemeChoice::Desktop)));
    EXPECT_EQ(view->theme().name, "dark");
}

TEST_F(ThemeRowTest, TheTitleNamesTheChoiceAndTheBadgeMarksIt) {
    start();
    open_settings();
    Frame frame = draw();
    // The title joins the row's name and the chosen palette's name with a middle dot.
    EXPECT_TRUE(find_text(frame, "Colours \u00B7 Autumn"));
    tap(centre_of(card(ThemeChoice::Desktop)));
    frame = draw();
    EXPECT_TRUE(find_text(frame, "Colours \u00B7 Like the desktop"));
    EXPECT_FALSE(find_text(frame, "Colours \u00B7 Autumn"));
    // The badge is a disc in ink over the chosen card's top-right corner, and only there.
    const auto badges_over = [&](const Frame& f, const Rect& r) {
        return std::ranges::count_if(f.elements, [&](const Element& e) {
            const auto* box = std::get_if<BoxElement>(&e);
            return box && box->fill == view->theme().ink && box->rect.w < r.w &&
                   box->rect.y < r.y && box->rect.x > r.x + r.w / 2 && box->rect.x < r.x + r.w;
        });
    };
    EXPECT_EQ(badges_over(frame, card(ThemeChoice::Desktop)), 1);
    // Autumn's card lost the badge when the choice moved to Like the desktop.
    EXPECT_EQ(badges_over(frame, card(ThemeChoice::Autumn)), 0);
}

}  // namespace
}  // namespace tallyrow::panel_test
