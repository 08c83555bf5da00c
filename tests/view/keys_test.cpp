// Keys through GameView: every one moves the focus or makes the tap or drop a pointer makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bench/history_sample.hpp"
#include "game/state/settings.hpp"
#include "game/store/documents.hpp"
#include "game/store/host.hpp"
#include "game/view/board.hpp"
#include "game/view/header.hpp"
#include "game/view/panels/history_layout.hpp"
#include "game/view/panels/menu.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "game/view/screens.hpp"
#include "game/view/view.hpp"
#include "tests/view/fixed_measure.hpp"
#include "tests/view/four_digits.hpp"

namespace tallyrow {
namespace {

constexpr float W = 1000;
constexpr float H = 700;

Row tokens(std::string_view text) {
    Row row;
    for (char c : text) {
        switch (c) {
            case '+':
                row.push_back(Token::op(Op::Add));
                break;
            case '-':
                row.push_back(Token::op(Op::Sub));
                break;
            case '*':
                row.push_back(Token::op(Op::Mul));
                break;
            case '/':
                row.push_back(Token::op(Op::Div));
                break;
            default:
                row.push_back(Token::digit(static_cast<uint8_t>(c - '0')));
                break;
        }
    }
    return row;
}

KeyPress ctrl(char32_t c, bool shift = false) {
    KeyPress k = KeyPress::typed(c);
    k.control = true;
    k.shift = shift;
    return k;
}

KeyPress shifted(Key key) {
    KeyPress k = KeyPress::of(key);
    k.shift = true;
    return k;
}

class KeysTest : public ::testing::Test {
  protected:
    KeysTest() : wall(1.8e9) {}

    void start(GameState state) {
        auto h = std::make_unique<MemoryHost>();
        host = h.get();
        view = std::make_unique<GameView>(std::move(h), std::move(state), theme_by_name("autumn"),
                                          wall, measure);
        draw();
    }
    void start() {
        GameState state = GameState::fresh(Rng(7), wall);
        state.start_puzzle(four_digits(), wall);
        start(std::move(state));
    }

    Frame draw() { return view->draw(W, H, now); }
    // A key, then the redraw the window makes after it.
    KeyResult press(KeyPress k) {
        const KeyResult result = view->key(k, now);
        draw();
        return result;
    }
    void press(Key key) { press(KeyPress::of(key)); }
    void type(std::u32string_view text) {
        for (char32_t c : text) press(KeyPress::typed(c));
    }
    Row row() const { return view->state().row_tokens(); }
    const Node& focused() const { return view->nodes().at(view->focus().value()); }
    // Tabs forward until the focus is on the node named `name`.
    void tab_to(std::string_view name) {
        for (int i = 0; i < 60 && focused().name != name; ++i) press(Key::Tab);
        ASSERT_EQ(focused().name, name);
    }
    std::vector<std::string> focusable_names() const {
        std::vector<std::string> names;
        for (const Node& n : view->nodes()) {
            if (n.focusable) names.push_back(n.name);
        }
        return names;
    }
    std::optional<std::size_t> list_index() const {
        const auto& nodes = view->nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].role == NodeRole::List) return i;
        }
        return std::nullopt;
    }
    Layout layout() const {
        const GameState& s = view->state();
        return compute_layout({}, target_cells_for(s.puzzle.target),
                              std::max<uint64_t>(s.settings.length, s.puzzle.digits.size()), W, H);
    }

    ManualClock wall;
    FixedMeasure measure;
    MemoryHost* host = nullptr;
    std::unique_ptr<GameView> view;
    double now = 100.0;
};

TEST_F(KeysTest, SolvesByKeysAloneWithTheFollowUpsOfDrags) {
    start();
    press(Key::Right);
    press(Key::Right);
    type(U"-");
    EXPECT_EQ(view->caret(), 3u);
    press(Key::Right);
    type(U"*");
    EXPECT_EQ(row(), tokens("42-7*1"));
    EXPECT_EQ(view->state().phase, Phase::Solved);
    // Each operator: picked up (feedback 0), then dropped; the last drop solves.
    EXPECT_EQ(host->feedbacks, (std::vector<uint8_t>{0, 0, 2}));
    ASSERT_FALSE(host->saves.empty());
    EXPECT_EQ(host->saves.back().first, "tallyrow/history");
    EXPECT_EQ(host->saves.back().second, write_history(view->state().history));
    EXPECT_FALSE(view->can_undo());
}

TEST_F(KeysTest, EveryWayOfTypingAnOperatorPlacesIt) {
    struct Case {
        char32_t typed;
        Op op;
    };
    for (const Case c : {Case{U'+', Op::Add}, Case{U'-', Op::Sub}, Case{U'\u2212', Op::Sub},
                         Case{U'*', Op::Mul}, Case{U'x', Op::Mul}, Case{U'\u00D7', Op::Mul},
                         Case{U'/', Op::Div}, Case{U'\u00F7', Op::Div}}) {
        start();
        press(Key::Right);
        press(KeyPress::typed(c.typed));
        EXPECT_EQ(row().at(1), Token::op(c.op)) << static_cast<uint32_t>(c.typed);
        EXPECT_EQ(view->caret(), 2u);
    }
}

TEST_F(KeysTest, AKindTheTrayDoesNotOfferDoesNothing) {
    GameState state = GameState::fresh(Rng(7), wall);
    Puzzle p = four_digits();
    p.ops = {Op::Mul, Op::Sub};
    state.start_puzzle(p, wall);
    start(std::move(state));
    press(Key::Right);
    type(U"+/");
    EXPECT_EQ(row(), tokens("4271"));
    EXPECT_TRUE(host->saves.empty());
    EXPECT_TRUE(host->feedbacks.empty());
}

// An operator typed again, or its tray button pressed again, goes after the one just placed: the
// caret has stepped past it, so each press fills a gap of its own, side by side as a drag may place
// them (such a row does not evaluate, and shows no total). Once the row holds an operator for
// every gap, or the pool has no more of its kind, a further press places nothing and changes
// nothing: no save, no feedback.
TEST_F(KeysTest, RepeatedOperatorPressesNeverShareAGap) {
    struct Case {
        const char* what;
        std::vector<Op> pool;
        std::u32string typed;
        Row row;
        std::size_t caret;
        bool used_up;  // one more "-" places nothing
    };
    const Case cases[] = {
        {"twice", default_ops(), U"--", tokens("42--71"), 4, false},
        {"past the number of gaps", default_ops(), U"-----", tokens("42---71"), 5, true},
        {"past the pool", {Op::Sub, Op::Mul}, U"--", tokens("42-71"), 3, true},
        {"another kind after the pool", {Op::Sub, Op::Mul}, U"-*", tokens("42-*71"), 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameState state = GameState::fresh(Rng(7), wall);
        Puzzle p = four_digits();
        p.ops = c.pool;
        state.start_puzzle(p, wall);
        start(std::move(state));
        press(Key::Right);
        press(Key::Right);
        type(c.typed);
        EXPECT_EQ(row(), c.row);
        EXPECT_EQ(view->caret(), c.caret);
        EXPECT_EQ(view->state().phase, Phase::Playing);
        if (!c.used_up) continue;
        const std::size_t saves = host->saves.size(), feedbacks = host->feedbacks.size();
        type(U"-");
        EXPECT_EQ(row(), c.row);
        EXPECT_EQ(host->saves.size(), saves);
        EXPECT_EQ(host->feedbacks.size(), feedbacks);
    }
}

// Enter held on a tray button: each press places its kind at the caret, the focus staying on the
// button; when the kind is used up the button leaves the tray and the focus goes to the row, never
// to the next tray button, whose Enter would place another kind.
TEST_F(KeysTest, EnterHeldOnATrayButtonPlacesOnlyItsOwnKind) {
    GameState state = GameState::fresh(Rng(7), wall);
    Puzzle p = four_digits();
    p.ops = {Op::Mul, Op::Sub, Op::Sub};
    state.start_puzzle(p, wall);
    start(std::move(state));
    press(Key::Right);
    press(Key::Right);
    tab_to("minus");
    press(Key::Enter);
    EXPECT_EQ(row(), tokens("42-71"));
    EXPECT_EQ(focused().name, "minus");
    press(Key::Enter);
    EXPECT_EQ(row(), tokens("42--71"));
    EXPECT_EQ(focused().role, NodeRole::Text);
    const std::size_t saves = host->saves.size();
    for (int i = 0; i < 4; ++i) press(Key::Enter);
    EXPECT_EQ(row(), tokens("42--71"));
    EXPECT_EQ(host->saves.size(), saves);
}

TEST_F(KeysTest, BackspaceAndDeleteTakeOutOperatorsButNeverDigits) {
    start();
    press(Key::Right);
    type(U"+");
    press(Key::Backspace);
    EXPECT_EQ(row(), tokens("4271"));
    EXPECT_EQ(view->caret(), 1u);
    // Picked up, then dropped on the take-out zone: feedback 1 and a save.
    EXPECT_EQ(host->feedbacks, (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(host->saves.back().second, write_game(view->state()));

    type(U"+");
    press(Key::Left);
    press(Key::Delete);
    EXPECT_EQ(row(), tokens("4271"));

    const std::size_t saves = host->saves.size();
    press(Key::Backspace);  // the 4 before the caret
    press(Key::Delete);     // the 2 after it
    EXPECT_EQ(row(), tokens("4271"));
    EXPECT_EQ(host->saves.size(), saves);
}

TEST_F(KeysTest, ShiftArrowsMoveTheBlockAfterTheCaretAndTheCaretFollows) {
    start();
    press(shifted(Key::Right));
    EXPECT_EQ(row(), tokens("2471"));
    EXPECT_EQ(view->caret(), 1u);
    press(shifted(Key::Right));
    press(shifted(Key::Right));
    EXPECT_EQ(row(), tokens("2714"));
    EXPECT_EQ(view->caret(), 3u);
    press(shifted(Key::Right));  // the last block goes no further
    EXPECT_EQ(row(), tokens("2714"));
    press(shifted(Key::Left));
    EXPECT_EQ(row(), tokens("2741"));
    EXPECT_EQ(view->caret(), 2u);
    EXPECT_EQ(host->saves.back().second, write_game(view->state()));
}

TEST_F(KeysTest, CaretStaysWithinTheRow) {
    start();
    press(Key::Left);
    EXPECT_EQ(view->caret(), 0u);
    press(Key::End);
    EXPECT_EQ(view->caret(), 4u);
    press(Key::Right);
    EXPECT_EQ(view->caret(), 4u);
    press(Key::Home);
    EXPECT_EQ(view->caret(), 0u);
}

TEST_F(KeysTest, UndoAndRedoReplayMovesOfKeysAndPointerAlike) {
    start();
    press(Key::Right);
    type(U"+");
    press(shifted(Key::Right));  // 4 + 2 7 1 → 4 + 7 2 1
    // A pointer drag of the 1 to the front.
    const Layout lay = layout();
    const std::vector<PlacedSlot> placed = block_targets(view->state(), lay);
    const PlacedSlot& one = placed.back();
    const float N = lay.block;
    const Point from{one.at.x + N / 2, one.at.y + N / 2};
    view->press(from, now);
    view->move({row_left(view->state(), lay) - N, from.y}, now);
    view->release({row_left(view->state(), lay) - N, from.y}, now);
    draw();
    ASSERT_EQ(row(), tokens("14+72"));

    press(ctrl(U'z'));
    EXPECT_EQ(row(), tokens("4+721"));
    EXPECT_EQ(host->saves.back().second, write_game(view->state()));
    press(ctrl(U'z'));
    EXPECT_EQ(row(), tokens("4+271"));
    press(ctrl(U'z'));
    EXPECT_EQ(row(), tokens("4271"));
    EXPECT_FALSE(view->can_undo());
    EXPECT_EQ(press(ctrl(U'z')), KeyResult::Ignored);

    press(ctrl(U'z', true));
    EXPECT_EQ(row(), tokens("4+271"));
    press(ctrl(U'y'));
    EXPECT_EQ(row(), tokens("4+721"));
    // A new move forgets what could be redone.
    type(U"*");
    EXPECT_FALSE(view->can_redo());
}

TEST_F(KeysTest, UndoIsForgottenWhenThePuzzleChanges) {
    start();
    press(Key::Right);
    type(U"+");
    ASSERT_TRUE(view->can_undo());
    press(ctrl(U'n'));  // skip
    EXPECT_NE(view->state().puzzle, four_digits());
    EXPECT_FALSE(view->can_undo());
    EXPECT_EQ(view->caret(), 0u);
    press(ctrl(U'z'));
    EXPECT_TRUE(view->state().row_untouched());
}

TEST_F(KeysTest, EnterOnASolvedBoardMovesOn) {
    start();
    press(Key::Right);
    press(Key::Right);
    type(U"-");
    press(Key::Right);
    type(U"*");
    ASSERT_EQ(view->state().phase, Phase::Solved);
    EXPECT_EQ(focused().name, "4 2 minus 7 times 1 equals 35, solved");
    // The arrow under the row is a control of its own, though it taps the board as the row does.
    press(Key::Tab);
    EXPECT_EQ(focused().name, "Next puzzle");
    press(shifted(Key::Tab));
    EXPECT_EQ(focused().role, NodeRole::Text);
    press(Key::Enter);
    EXPECT_EQ(view->state().phase, Phase::Playing);
    EXPECT_NE(view->state().puzzle, four_digits());
}

TEST_F(KeysTest, TabGoesOverTheBoardInReadingOrder) {
    start();
    EXPECT_EQ(focusable_names(),
              (std::vector<std::string>{"Menu", "Share", "History", "Skip puzzle", "times",
                                        "divided by", "plus", "minus", "4 2 7 1 equals 35"}));
    EXPECT_EQ(focused().role, NodeRole::Text);
    press(Key::Tab);
    EXPECT_EQ(focused().name, "Menu");
    press(shifted(Key::Tab));
    press(shifted(Key::Tab));
    EXPECT_EQ(focused().name, "minus");
    // Enter on a tray block puts it at the caret.
    press(Key::Enter);
    EXPECT_EQ(row(), tokens("-4271"));
}

TEST_F(KeysTest, EscapeLeavesMenuPanelsAndTheDialog) {
    start();
    press(Key::Escape);
    EXPECT_EQ(view->state().overlay, Overlay::Menu);
    press(Key::Escape);
    EXPECT_NE(view->state().overlay, Overlay::Menu);

    press(Key::F1);
    EXPECT_EQ(view->state().overlay, Overlay::Help);
    press(Key::Escape);
    EXPECT_EQ(view->state().overlay, Overlay::None);

    press(ctrl(U'n'));  // a skipped puzzle makes the history clearable
    type(U"h");
    ASSERT_EQ(view->state().overlay, Overlay::History);
    tab_to("Clear history");
    press(Key::Enter);
    ASSERT_EQ(view->state().overlay, Overlay::ClearDialog);
    EXPECT_EQ(focused().name, "Cancel");
    press(Key::Escape);
    EXPECT_NE(view->state().overlay, Overlay::ClearDialog);
    EXPECT_FALSE(view->state().history.empty());
    EXPECT_EQ(view->state().overlay, Overlay::History);
    press(Key::Escape);
    EXPECT_NE(view->state().overlay, Overlay::History);
}

// Escape goes back to the screen the panel was opened from: the board for a key pressed there,
// the menu for one of its items.
TEST_F(KeysTest, EscapeFromAPanelReturnsWhereItWasOpened) {
    struct Case {
        KeyPress key;
        Overlay panel;
    };
    const Case cases[] = {{KeyPress::typed(U't'), Overlay::Statistics},
                          {KeyPress::of(Key::F1), Overlay::Help},
                          {KeyPress::typed(U'?'), Overlay::Help},
                          {KeyPress::typed(U'h'), Overlay::History}};
    for (const bool from_menu : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << static_cast<int>(c.panel) << " menu " << from_menu);
            start();
            if (from_menu) press(Key::Escape);
            press(c.key);
            ASSERT_EQ(view->state().overlay, c.panel);
            press(Key::Escape);
            EXPECT_EQ(view->state().overlay, from_menu ? Overlay::Menu : Overlay::None);
        }
    }
}

// A long history is one Tab stop: the arrows go along it, Home and End to its ends, and an
// entry's share button is beside its entry, not a stop of its own.
TEST_F(KeysTest, TheHistoryListIsOneTabStopWithTheArrowsInside) {
    start(game_with_history(HISTORY_LIMIT, wall));
    type(U"h");
    ASSERT_EQ(view->state().overlay, Overlay::History);
    ASSERT_EQ(focused().name, "All");
    const auto in_list = [&] {
        return focused().role == NodeRole::ListItem || focused().name.starts_with("Share ");
    };
    const auto place = [&] { return focused().description; };
    std::vector<std::string> stops;
    for (int i = 0; i < 12; ++i) {
        press(Key::Tab);
        stops.push_back(in_list() ? "list " + place() : focused().name);
        if (focused().name == "All") break;
    }
    const std::string size = std::to_string(view->nodes()[*list_index()].set_size);
    EXPECT_EQ(stops, (std::vector<std::string>{"Solved", "Skipped", "Clear history", "Close",
                                               "list 1 of " + size, "All"}));

    press(shifted(Key::Tab));
    EXPECT_EQ(place(), "1 of " + size);
    press(Key::Down);
    press(Key::Down);
    EXPECT_EQ(place(), "3 of " + size);
    press(Key::Right);
    EXPECT_TRUE(focused().name.starts_with("Share ")) << focused().name;
    press(Key::Tab);  // out of the list, and back in where it was left
    EXPECT_EQ(focused().name, "All");
    press(shifted(Key::Tab));
    EXPECT_EQ(place(), "3 of " + size);

    press(Key::End);
    EXPECT_EQ(place(), size + " of " + size);
    const Node& last = focused();
    EXPECT_LE(last.rect.y + last.rect.h, last.clip->y + last.clip->h + 0.5f);
    press(Key::Down);
    EXPECT_EQ(place(), size + " of " + size);
    press(Key::Up);
    press(Key::Home);
    EXPECT_EQ(place(), "1 of " + size);
    EXPECT_EQ(view->state().history_scroll, 0.0f);
    press(Key::Home);
    press(Key::Up);  // the list keeps the arrows
    EXPECT_EQ(place(), "1 of " + size);
}

TEST_F(KeysTest, AfterClearingTheFocusIsOnTheTabShown) {
    start();
    press(ctrl(U'n'));
    type(U"h");
    press(Key::Right);
    press(Key::Right);
    press(Key::Enter);
    ASSERT_EQ(view->state().history_filter, FILTER_SKIPPED);
    tab_to("Clear history");
    press(Key::Enter);
    tab_to("Clear");
    press(Key::Enter);
    ASSERT_EQ(view->state().overlay, Overlay::History);
    ASSERT_TRUE(view->state().history.empty());
    EXPECT_EQ(focused().name, "Skipped");
    EXPECT_TRUE(focused().selected);
}

// The badge on the history button is part of its name, on the board and in the menu.
TEST_F(KeysTest, TheHistoryButtonsNameCarriesItsBadge) {
    start();
    const auto history_names = [&] {
        std::vector<std::string> names;
        for (const Node& n : view->nodes()) {
            if (n.name.starts_with("History")) names.push_back(n.name);
        }
        return names;
    };
    EXPECT_EQ(history_names(), (std::vector<std::string>{"History"}));
    press(ctrl(U'n'));
    EXPECT_EQ(history_names(), (std::vector<std::string>{"History, 1 skipped"}));
    press(ctrl(U'n'));
    press(Key::Escape);
    EXPECT_EQ(history_names(), (std::vector<std::string>{"History, 2 skipped"}));
}

// Month arrows where the calendar stops are out of the keys' way, Home included.
TEST_F(KeysTest, DimmedMonthArrowsLeaveTheTabOrder) {
    start();
    type(U"t");
    ASSERT_EQ(view->state().overlay, Overlay::Statistics);
    const auto has = [&](std::string_view name) {
        return std::ranges::count(focusable_names(), std::string(name)) == 1;
    };
    EXPECT_FALSE(has("Next month"));  // the calendar opens at this month
    for (const Key k : {Key::End, Key::Home, Key::Tab, Key::Tab, Key::Tab}) {
        press(k);
        EXPECT_NE(focused().name, "Next month");
    }
    tab_to("Previous month");
    for (int i = 0; i < 40 && has("Previous month"); ++i) press(Key::Enter);
    EXPECT_FALSE(has("Previous month"));
    // The focus stays where it was pressed, and the next Enter does nothing.
    EXPECT_EQ(focused().name, "Previous month");
    const uint32_t month = view->state().calendar_month;
    press(Key::Enter);
    EXPECT_EQ(view->state().calendar_month, month);
    press(Key::Tab);
    for (const Key k : {Key::Home, Key::End, Key::Home}) {
        press(k);
        EXPECT_NE(focused().name, "Previous month");
    }
}

// A control's key binding is a key that does what pressing it does.
TEST_F(KeysTest, EachBoardKeyBindingDoesWhatItsControlDoes) {
    const auto key_of = [](const std::string& binding) {
        if (binding == "Escape") return KeyPress::of(Key::Escape);
        if (binding.starts_with("Ctrl+"))
            return ctrl(static_cast<char32_t>(std::tolower(binding[5])));
        return KeyPress::typed(static_cast<char32_t>(std::tolower(binding[0])));
    };
    start();
    std::vector<std::pair<std::string, std::string>> bound;
    for (const Node& n : view->nodes()) {
        if (!n.key_binding.empty()) bound.emplace_back(n.name, n.key_binding);
    }
    EXPECT_EQ(bound.size(), 8u);  // the four header buttons and the four tray operators
    for (const auto& [name, binding] : bound) {
        SCOPED_TRACE(name + " " + binding);
        start();
        press(Key::Right);
        press(key_of(binding));
        const GameState by_key = view->state();
        start();
        press(Key::Right);
        const auto& nodes = view->nodes();
        const auto it = std::ranges::find_if(nodes, [&](const Node& n) { return n.name == name; });
        ASSERT_NE(it, nodes.end());
        view->activate(static_cast<std::size_t>(it - nodes.begin()), now);
        draw();
        EXPECT_EQ(view->state().overlay, by_key.overlay);
        EXPECT_EQ(view->state().row_tokens(), by_key.row_tokens());
        EXPECT_EQ(view->state().puzzle, by_key.puzzle);
        EXPECT_EQ(view->state().history.size(), by_key.history.size());
    }
}

TEST_F(KeysTest, TheRunningTotalReadsInWordsAsTheRowDoes) {
    GameState state = GameState::fresh(Rng(7), wall);
    state.start_puzzle(four_digits(), wall);
    state.show_total = true;
    start(std::move(state));
    const auto total = [&] {
        const auto& nodes = view->nodes();
        const auto it = std::ranges::find_if(nodes, [](const Node& n) { return n.id == "total"; });
        return it == nodes.end() ? std::string() : it->name;
    };
    EXPECT_EQ(total(), "running total 4271");
    press(Key::Right);
    type(U"-");
    EXPECT_EQ(total(), "running total minus 267");
}

TEST_F(KeysTest, SkippedEntryReopensFromTheHistoryByKeys) {
    start();
    press(ctrl(U'n'));
    ASSERT_TRUE(view->state().history.back().is_skipped());
    type(U"h");
    EXPECT_EQ(focused().role, NodeRole::PageTab);
    EXPECT_EQ(focused().name, "All");
    press(Key::Right);
    press(Key::Right);
    press(Key::Enter);  // the Skipped tab
    EXPECT_EQ(view->state().history_filter, FILTER_SKIPPED);
    press(Key::Down);
    EXPECT_EQ(focused().name, "4 2 7 1 equals 35, skipped, Retry");
    press(Key::Right);
    EXPECT_EQ(focused().name, "Share 4 2 7 1 equals 35");
    press(Key::Left);
    press(Key::Space);
    EXPECT_NE(view->state().overlay, Overlay::History);
    EXPECT_EQ(view->state().puzzle, four_digits());
}

TEST_F(KeysTest, SettingsChangeWithArrowsAndEnter) {
    start();
    press(Key::Escape);
    press(Key::Down);
    EXPECT_EQ(focused().name, "Settings");  // the item under the main button
    press(Key::Enter);
    ASSERT_TRUE(view->state().settings_snapshot);
    EXPECT_EQ(focused().name, "times, up to 3");
    press(Key::Down);
    EXPECT_EQ(focused().name, "Fewer digits");
    press(Key::Right);  // past the value, which is no control
    EXPECT_EQ(focused().name, "More digits");
    press(Key::Enter);
    EXPECT_EQ(view->state().settings.length, 5u);
    EXPECT_EQ(host->saves.back().first, "tallyrow/game");
    press(Key::Escape);
    EXPECT_NE(view->state().overlay, Overlay::Settings);
    EXPECT_EQ(view->state().puzzle.digits.size(), 5u);
}

TEST_F(KeysTest, TheSettingsPanelScrollsToKeepTheFocusInView) {
    start();
    view->draw(430, 480, now);
    ASSERT_EQ(press(KeyPress::of(Key::Escape)), KeyResult::Handled);
    view->draw(430, 480, now);
    view->key(KeyPress::of(Key::Down), now);
    view->key(KeyPress::of(Key::Enter), now);
    view->draw(430, 480, now);
    ASSERT_TRUE(view->state().settings_snapshot);
    for (int i = 0; i < 6; ++i) {
        view->key(KeyPress::of(Key::Down), now);
        view->draw(430, 480, now);
        const Node& n = focused();
        ASSERT_TRUE(n.clip);
        EXPECT_GE(n.rect.y, n.clip->y - 0.01f) << n.name;
        EXPECT_LE(n.rect.y + n.rect.h, n.clip->y + n.clip->h + 0.01f) << n.name;
    }
    EXPECT_EQ(focused().name, "Running total");
    EXPECT_GT(view->state().history_scroll, 0.0f);
    view->key(KeyPress::of(Key::Home), now);
    EXPECT_EQ(view->state().history_scroll, 0.0f);
    view->draw(430, 480, now);
    EXPECT_EQ(focused().name, "times, up to 3");  // the first control in sight
}

TEST_F(KeysTest, TheFocusShowsFromTheFirstKeyUntilThePointerPresses) {
    start();
    const auto rings = [](const Frame& f) {
        return std::count_if(f.elements.begin(), f.elements.end(), [](const Element& e) {
            const auto* b = std::get_if<BoxElement>(&e);
            return b && b->fill.alpha == 0 && b->border_width > 0;
        });
    };
    const std::size_t before = draw().elements.size();
    EXPECT_FALSE(view->focus_shown());
    press(Key::Tab);
    EXPECT_TRUE(view->focus_shown());
    EXPECT_EQ(rings(draw()), 1);
    view->press({1, H - 1}, now);
    view->release({1, H - 1}, now);
    EXPECT_FALSE(view->focus_shown());
    EXPECT_EQ(draw().elements.size(), before);
}

TEST_F(KeysTest, ControlQAndWCloseTheWindowAnywhere) {
    start();
    EXPECT_EQ(view->key(ctrl(U'q'), now), KeyResult::CloseWindow);
    press(Key::Escape);
    EXPECT_EQ(view->key(ctrl(U'w'), now), KeyResult::CloseWindow);
    EXPECT_EQ(view->key(KeyPress::typed(U'q'), now), KeyResult::Ignored);
}

// A single letter never costs the player a puzzle: only Ctrl+N skips; N alone moves on from a
// solved board.
TEST_F(KeysTest, OnlyControlNSkipsAnUnsolvedPuzzle) {
    struct Case {
        bool control;
        bool solved;
        bool from_menu;
        bool moves_on;
    };
    for (const Case c : {Case{false, false, false, false}, Case{true, false, false, true},
                         Case{false, true, false, true}, Case{true, true, false, true},
                         Case{false, false, true, false}, Case{true, false, true, true},
                         Case{false, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "control " << c.control << " solved " << c.solved
                                          << " menu " << c.from_menu);
        start();
        if (c.solved) {
            press(Key::Right);
            press(Key::Right);
            type(U"-");
            press(Key::Right);
            type(U"*");
            ASSERT_EQ(view->state().phase, Phase::Solved);
        }
        if (c.from_menu) press(Key::Escape);
        const Stats before = view->state().stats;
        press(c.control ? ctrl(U'n') : KeyPress::typed(U'n'));
        EXPECT_EQ(view->state().puzzle != four_digits(), c.moves_on);
        EXPECT_EQ(view->state().overlay == Overlay::Menu, c.from_menu && !c.moves_on);
        if (!c.moves_on) {
            EXPECT_EQ(view->state().stats, before);
            EXPECT_TRUE(view->state().history.empty());
        }
    }
}

TEST_F(KeysTest, AStepButtonAtItsLimitLeavesTheTabOrder) {
    start();
    press(Key::Escape);
    press(Key::Down);
    press(Key::Enter);
    ASSERT_TRUE(view->state().settings_snapshot);
    press(Key::Down);
    press(Key::Right);
    ASSERT_EQ(focused().name, "More digits");
    const auto has = [&](std::string_view name) {
        return std::ranges::count(focusable_names(), std::string(name)) == 1;
    };
    for (int i = 0; i < 12 && has("More digits"); ++i) press(Key::Enter);
    EXPECT_EQ(view->state().settings.length, MAX_LENGTH);
    EXPECT_FALSE(has("More digits"));
    // The focus stays where the player pressed: the next Enter does nothing, not the opposite.
    EXPECT_EQ(focused().name, "More digits");
    press(Key::Enter);
    EXPECT_EQ(view->state().settings.length, MAX_LENGTH);
    EXPECT_EQ(focused().name, "More digits");
    press(Key::Left);
    EXPECT_EQ(focused().name, "Fewer digits");
    for (int i = 0; i < 40; ++i) {
        press(Key::Tab);
        EXPECT_NE(focused().name, "More digits");
    }
    // Still drawn and still named: only out of the way of the keys.
    const auto& nodes = view->nodes();
    EXPECT_TRUE(std::ranges::any_of(nodes, [](const Node& n) { return n.name == "More digits"; }));

    // A bound's steps too: with no smallest answer there is nothing lower, and once raised as
    // far as it goes, nothing higher.
    EXPECT_FALSE(has("Lower the smallest answer"));
    tab_to("Raise the smallest answer");
    for (int i = 0; i < 60 && has("Raise the smallest answer"); ++i) press(Key::Enter);
    EXPECT_FALSE(has("Raise the smallest answer"));
    EXPECT_EQ(focused().name, "Raise the smallest answer");
    press(Key::Tab);
    EXPECT_NE(focused().name, "Raise the smallest answer");
}

// Keys that change the row take the focus to it, wherever it was on the board.
TEST_F(KeysTest, KeysActingOnTheRowMoveTheFocusThere) {
    struct Case {
        const char* focus;
        std::optional<Key> caret;  // moved first, while the row has the focus
        KeyPress key;
        Row row;
    };
    const Case cases[] = {
        {"History", Key::Right, KeyPress::typed(U'+'), tokens("4*2+71")},
        {"plus", Key::Right, KeyPress::typed(U'-'), tokens("4*2-71")},
        {"Menu", std::nullopt, KeyPress::of(Key::Backspace), tokens("4271")},
        {"times", Key::Left, KeyPress::of(Key::Delete), tokens("4271")},
        {"Skip puzzle", std::nullopt, shifted(Key::Right), tokens("4*721")},
        {"minus", std::nullopt, shifted(Key::Left), tokens("42*71")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        start();
        press(Key::Right);
        type(U"*");  // 4 × 2 7 1, the caret after the ×
        if (c.caret) press(*c.caret);
        tab_to(c.focus);
        press(c.key);
        EXPECT_EQ(row(), c.row);
        EXPECT_EQ(focused().role, NodeRole::Text);
    }
}

TEST_F(KeysTest, EnterAfterASolvingKeyMovesOnWhateverWasFocused) {
    start();
    tab_to("History");
    press(Key::Right);  // the caret stays; the arrows go along the header
    EXPECT_EQ(view->caret(), 0u);
    tab_to("plus");
    press(Key::Right);  // along the tray
    EXPECT_EQ(focused().name, "minus");
    press(Key::Left);
    EXPECT_EQ(focused().name, "plus");
    tab_to("4 2 7 1 equals 35");
    press(Key::Right);
    press(Key::Right);
    tab_to("History");
    type(U"-");
    press(Key::Right);
    type(U"*");
    ASSERT_EQ(view->state().phase, Phase::Solved);
    press(Key::Enter);
    EXPECT_NE(view->state().overlay, Overlay::History);
    EXPECT_EQ(view->state().phase, Phase::Playing);
    EXPECT_NE(view->state().puzzle, four_digits());
}

TEST_F(KeysTest, TheClearDialogKeepsTheKeysToItsTwoButtons) {
    start();
    for (int i = 0; i < 20; ++i) press(ctrl(U'n'));
    type(U"h");
    ASSERT_EQ(view->state().overlay, Overlay::History);
    press(Key::PageDown);
    const float scroll = view->state().history_scroll;
    ASSERT_GT(scroll, 0.0f);
    tab_to("Clear history");
    press(Key::Enter);
    ASSERT_EQ(view->state().overlay, Overlay::ClearDialog);
    EXPECT_EQ(focusable_names(), (std::vector<std::string>{"Cancel", "Clear"}));
    for (const Key k : {Key::Tab, Key::Tab, Key::Left, Key::Right, Key::Up, Key::Down, Key::Tab}) {
        press(k);
        EXPECT_TRUE(focused().name == "Cancel" || focused().name == "Clear") << focused().name;
    }
    press(shifted(Key::Tab));
    for (const Key k : {Key::PageDown, Key::PageUp, Key::Home, Key::End}) {
        EXPECT_EQ(press(KeyPress::of(k)), KeyResult::Ignored);
        EXPECT_EQ(view->state().history_scroll, scroll);
    }
    EXPECT_EQ(view->state().history.size(), 20u);
    EXPECT_EQ(view->state().overlay, Overlay::ClearDialog);
    press(Key::Escape);
    EXPECT_NE(view->state().overlay, Overlay::ClearDialog);
    EXPECT_EQ(view->state().history.size(), 20u);
}

TEST_F(KeysTest, ControlQuestionMarkShowsTheShortcutsOverAnyScreenUntilEscape) {
    // From the board, the menu, a panel and the clear dialog: each comes back as it was.
    struct Case {
        const char* name;
        std::vector<KeyPress> to_screen;
    };
    const Case cases[] = {
        {"board", {}},
        {"menu", {KeyPress::of(Key::Escape)}},
        {"help", {KeyPress::of(Key::F1)}},
        {"dialog", {ctrl(U'n'), KeyPress::typed(U'h')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        for (const KeyPress& k : c.to_screen) press(k);
        if (std::string_view(c.name) == "dialog") {
            tab_to("Clear history");
            press(Key::Enter);
            ASSERT_EQ(view->state().overlay, Overlay::ClearDialog);
        }
        press(Key::Tab);
        const std::string before = focused().name;
        const GameState state = view->state();

        press(ctrl(U'?', true));
        ASSERT_TRUE(view->shortcuts_shown());
        EXPECT_EQ(focused().name, "Close");
        const auto names = [&] {
            std::vector<std::string> all;
            for (const Node& n : view->nodes()) all.push_back(n.name);
            return all;
        }();
        EXPECT_EQ(names.front(), "Keyboard shortcuts");
        EXPECT_EQ(std::ranges::count(names, "Ctrl+N: skip the puzzle, or the next puzzle"), 1);
        EXPECT_EQ(focusable_names(), std::vector<std::string>{"Close"});
        // Keys of the screen under it do nothing while it shows.
        for (const KeyPress& k : {ctrl(U'n'), KeyPress::typed(U'h'), KeyPress::of(Key::PageDown),
                                  KeyPress::typed(U'+'), KeyPress::of(Key::Tab)}) {
            press(k);
        }
        EXPECT_TRUE(view->state() == state);

        press(Key::Escape);
        EXPECT_FALSE(view->shortcuts_shown());
        EXPECT_TRUE(view->state() == state);
        EXPECT_EQ(focused().name, before);
    }
}

TEST_F(KeysTest, TheShortcutsCloseByTheirButtonAndNothingUnderThemIsPressed) {
    start();
    press(ctrl(U'?', true));
    press(Key::Enter);  // on Close
    EXPECT_FALSE(view->shortcuts_shown());
    EXPECT_EQ(view->state().puzzle, four_digits());  // the skip button under Close stays put

    press(ctrl(U'/', true));  // a layout that reports the slash with Shift
    ASSERT_TRUE(view->shortcuts_shown());
    const Layout lay = layout();
    const Rect skip = lay.header_button(Header::Primary);
    const Rect menu = lay.header_button(Header::Menu);
    view->press({menu.x + menu.w / 2, menu.y + menu.h / 2}, now);
    view->release({menu.x + menu.w / 2, menu.y + menu.h / 2}, now);
    EXPECT_TRUE(view->shortcuts_shown());
    EXPECT_NE(view->state().overlay, Overlay::Menu);
    view->press({skip.x + skip.w / 2, skip.y + skip.h / 2}, now);
    view->release({skip.x + skip.w / 2, skip.y + skip.h / 2}, now);
    EXPECT_FALSE(view->shortcuts_shown());
    EXPECT_EQ(view->state().puzzle, four_digits());

    // A link handed to the running game shows its puzzle, not the list over it.
    press(ctrl(U'?', true));
    ASSERT_TRUE(view->open_link("https://tallyrow.github.io/#NDI3MT0zNX40Mg", now));
    EXPECT_FALSE(view->shortcuts_shown());
}

// Every line of the list fits the window or scrolls under its header, in one column or two,
// without covering another.
TEST_F(KeysTest, TheShortcutsFitOrScrollInTallAndWideWindows) {
    start();
    press(ctrl(U'?', true));
    for (const auto& [w, h] :
         {std::pair{1000.0f, 700.0f}, std::pair{360.0f, 640.0f}, std::pair{1600.0f, 420.0f},
          std::pair{430.0f, 480.0f}, std::pair{320.0f, 400.0f}}) {
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        view->draw(w, h, now);
        const Layout lay = compute_layout({}, target_cells_for(35), 4, w, h);
        std::vector<Rect> lines;
        for (const Node& n : view->nodes()) {
            if (n.role != NodeRole::Label || n.name == "Keyboard shortcuts") continue;
            lines.push_back(n.rect);
            const Rect& r = n.rect;
            if (n.clip) {
                EXPECT_GE(n.clip->y, lay.header_y + lay.header_size());
                EXPECT_LE(n.clip->y + n.clip->h, h + 0.01f);
            } else {
                EXPECT_LE(r.y + r.h, h + 0.01f);
            }
        }
        ASSERT_EQ(lines.size(), 24u);  // two section titles and their twenty-two lines
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Rect& r = lines[i];
            EXPECT_GE(r.x, 0.0f);
            EXPECT_LE(r.x + r.w, w + 0.01f);
            EXPECT_GT(r.h, 0.0f);
            EXPECT_GE(r.y, lay.header_y + lay.header_size());
            for (std::size_t j = 0; j < i; ++j) {
                const Rect& o = lines[j];
                const bool apart = r.x >= o.x + o.w - 0.01f || o.x >= r.x + r.w - 0.01f ||
                                   r.y >= o.y + o.h - 0.01f || o.y >= r.y + r.h - 0.01f;
                EXPECT_TRUE(apart) << i << " " << j;
            }
        }
    }
}

// On the smallest window the text keeps a readable size and the list scrolls under the header by
// the wheel and the paging keys, on its own: it opens at its top again. A large window still
// shows all of it at once.
TEST_F(KeysTest, TheShortcutsScrollOnASmallWindowRatherThanShrinkTheirText) {
    start();
    const float w = 320, h = 400;
    Frame frame = view->draw(w, h, now);
    const auto key = [&](KeyPress k) {
        view->key(k, now);
        frame = view->draw(w, h, now);
    };
    key(ctrl(U'?', true));
    ASSERT_TRUE(view->shortcuts_shown());

    // The list's texts, drawn inside the clip under the header.
    const float unit = compute_layout({}, target_cells_for(35), 4, w, h).text_unit;
    float smallest = 1e9f;
    bool clipped = false;
    for (const Element& e : frame.elements) {
        if (std::holds_alternative<PushClip>(e)) clipped = true;
        if (std::holds_alternative<PopClip>(e)) clipped = false;
        const auto* text = std::get_if<TextElement>(&e);
        if (clipped && text && !text->text.empty()) smallest = std::min(smallest, text->size);
    }
    EXPECT_GE(smallest, 0.9f * std::min(0.8f * unit, 14.0f) - 0.01f);  // key caps are 0.9 of it

    // The first section's title and the last line, as nodes.
    const auto title = [&] { return view->nodes().at(3); };
    const auto last = [&] { return view->nodes().back(); };
    ASSERT_EQ(title().name, "On the board");
    ASSERT_TRUE(last().clip.has_value());
    const Rect clip = *last().clip;
    EXPECT_NEAR(title().rect.y, clip.y, 0.01f);
    EXPECT_GE(last().rect.y, clip.y + clip.h);

    key(KeyPress::of(Key::PageDown));
    const float paged = clip.y - title().rect.y;
    EXPECT_GT(paged, 0.0f);
    EXPECT_LT(paged, clip.h);  // a page keeps a little of the one before in sight

    key(KeyPress::of(Key::End));
    EXPECT_GE(last().rect.y, clip.y);
    EXPECT_NEAR(last().rect.y + last().rect.h, clip.y + clip.h, 0.01f);

    key(KeyPress::of(Key::Home));
    EXPECT_NEAR(title().rect.y, clip.y, 0.01f);

    view->wheel({160, 300}, -1, ScrollUnit::Lines, now);
    EXPECT_LT(title().rect.y, clip.y);
    view->wheel({160, 300}, 1e9f, ScrollUnit::Pixels, now);
    EXPECT_NEAR(title().rect.y, clip.y, 0.01f);

    key(KeyPress::of(Key::End));
    key(KeyPress::of(Key::Escape));
    key(ctrl(U'?', true));
    EXPECT_NEAR(title().rect.y, clip.y, 0.01f);

    view->draw(1920, 1080, now);
    EXPECT_FALSE(last().clip.has_value());
}

TEST_F(KeysTest, TheHelpPanelEndsWithTheWayToTheShortcuts) {
    start();
    press(Key::F1);
    const Node& last = view->nodes().back();
    EXPECT_EQ(last.name,
              "By keys: type +\u00A0\u2212\u00A0\u00D7\u00A0\u00F7 at the caret. Ctrl+? shows "
              "every key.");
    EXPECT_LE(last.rect.y + last.rect.h, layout().bottom + 0.01f);
    EXPECT_GE(last.rect.y, view->nodes()[view->nodes().size() - 2].rect.y);
    // Below the last illustration's blocks, whichever way the panel is laid out.
    for (const auto& [w, h] : {std::pair{1000.0f, 700.0f}, std::pair{360.0f, 640.0f}}) {
        const Layout lay = compute_layout({}, target_cells_for(35), 4, w, h);
        const HelpBand band = help_band(lay, HELP_ROWS - 1);
        EXPECT_GE(help_shortcuts_box(lay).y, band.blocks_top + band.block) << w;
        EXPECT_LE(help_shortcuts_box(lay).y + help_shortcuts_box(lay).h, lay.bottom + 0.01f) << w;
    }
}

// The share glyph stands at the left edge of its area, right after the time or "Retry": the ring
// of the share button goes round the glyph, and the entry's ring stops before it.
TEST_F(KeysTest, TheRingsOfAnEntryAndItsShareButtonSurroundWhatTheyStandFor) {
    start();
    press(ctrl(U'n'));
    type(U"h");
    for (int i = 0; i < 5 && focused().role != NodeRole::ListItem; ++i) press(Key::Down);
    for (int i = 0; i < 5 && focused().name != "4 2 7 1 equals 35, skipped, Retry"; ++i) {
        press(Key::Down);
    }
    ASSERT_EQ(focused().name, "4 2 7 1 equals 35, skipped, Retry");
    const auto ring = [&] {
        const Frame f = draw();
        std::optional<Rect> found;
        for (const Element& e : f.elements) {
            const auto* b = std::get_if<BoxElement>(&e);
            if (b && b->fill.alpha == 0 && b->border_width > 0) found = b->rect;
        }
        return found.value_or(Rect{});
    };
    const Layout lay = layout();
    const HistoryGeometry g = history_geometry(lay);
    const Rect row = focused().rect;
    const Rect glyph{g.column_right, row.y + (row.h - g.glyph) / 2, g.glyph, g.glyph};
    // The glyph's strokes fill its square but for a margin of a sixth on each side.
    const float margin = g.glyph / 6;

    const Rect entry = ring();
    EXPECT_LE(entry.x, row.x);
    EXPECT_LE(entry.x + entry.w, glyph.x + margin);
    EXPECT_GT(entry.x + entry.w, g.column_right - 0.5f);  // the time column stays inside

    press(Key::Right);
    ASSERT_EQ(focused().name, "Share 4 2 7 1 equals 35");
    const Rect share = ring();
    EXPECT_LE(share.x, glyph.x + margin);
    EXPECT_LE(share.y, glyph.y + margin);
    EXPECT_GE(share.x + share.w, glyph.x + glyph.w - margin);
    EXPECT_GE(share.y + share.h, glyph.y + glyph.h - margin);
    // Round the glyph, not the empty rest of the area or the text before it.
    EXPECT_LT(share.w, 1.5f * g.glyph);
    EXPECT_GT(share.x, g.column_right - 0.2f * g.glyph);
}

// A node's rectangle is where a tap finds its control, on every screen.
TEST_F(KeysTest, EachControlNodeStandsWhereATapFindsIt) {
    start();
    press(ctrl(U'n'));
    press(ctrl(U'n'));
    const auto check = [&](auto&& control_at) {
        draw();
        int checked = 0;
        for (const Node& n : view->nodes()) {
            if (!n.tap || !n.focusable || n.role == NodeRole::Text) continue;
            const Point c{n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2};
            if (n.clip && !n.clip->contains(c)) continue;
            const Control found = control_at(c);
            const auto* place = std::get_if<control::SettingsPlace>(&found);
            if (place && (place->row == SETTINGS_ROW_EASY || place->row == SETTINGS_ROW_TOTAL)) {
                EXPECT_EQ(std::get<control::SettingsPlace>(*n.tap).row, place->row) << n.name;
            } else {
                EXPECT_EQ(found, *n.tap) << n.name;
            }
            ++checked;
        }
        EXPECT_GT(checked, 2);
    };
    check([&](Point p) -> Control {
        const auto button = board_header_button_at(p, view->state(), layout());
        return control::HeaderButton{static_cast<Header>(button.value_or(9))};
    });
    press(Key::Escape);
    check([&](Point p) { return menu_control_at(p, layout()); });
    type(U"h");
    check([&](Point p) { return history_control_at(p, view->state(), layout(), wall); });
    press(Key::Escape);
    press(Key::Down);
    press(Key::Enter);
    ASSERT_TRUE(view->state().settings_snapshot);
    check([&](Point p) { return settings_control_at(p, view->state(), layout()); });
}

}  // namespace
}  // namespace tallyrow
