// A link handed to the running game opens the way a launch with that link does.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/code.hpp"
#include "game/store/documents.hpp"
#include "game/store/restore.hpp"
#include "game/view/board.hpp"
#include "game/view/view.hpp"
#include "tests/view/fixed_measure.hpp"

namespace tallyrow {
namespace {

// A landscape window size, used both for drawing and for the drag's layout.
constexpr float W = 1000;
constexpr float H = 700;

// 1 2 3 4 = 10, solved by placing three + between the digits.
Puzzle sum_puzzle() {
    // The braces give, in order, the digits, a solving row, the target and the allowed operators.
    return {{1, 2, 3, 4},
            {Token::digit(1), Token::op(Op::Add), Token::digit(2), Token::op(Op::Add),
             Token::digit(3), Token::op(Op::Add), Token::digit(4)},
            10,
            default_ops()};
}

// 3 5 = 15.
Puzzle shared_puzzle() {
    return {{3, 5}, {Token::digit(3), Token::op(Op::Mul), Token::digit(5)}, 15, default_ops()};
}

// The code follows "#"; the 42 passed to encode_code comes back as state.challenge once the link
// opens.
const std::string LINK = "https://example.org/#" + encode_code(shared_puzzle(), 42);

// How the running game was left when the link came.
enum class Left { Board, Dragging, Menu, Help, History, Settings, ConfirmClear };

// Every test of this fixture runs once for each way of leaving the game listed in Left.
class OpenLinkTest : public ::testing::TestWithParam<Left> {
  protected:
    // A played day: today's puzzle has a + in its row, stored as it is, then left as GetParam says.
    void SetUp() override {
        // The documents are copied before any overlay opens, so they hold the plain board that a
        // start with the link restores from.
        GameState state = GameState::fresh(Rng(7), wall);
        state.start_puzzle(sum_puzzle(), wall);
        state.daily_day = day_number(wall);
        // The row holds a single + between 1 and 2, so the puzzle has been touched but not solved.
        state.assign_row(Row{Token::digit(1), Token::op(Op::Add), Token::digit(2), Token::digit(3),
                             Token::digit(4)});
        state.rebuild_tray();
        auto memory = std::make_unique<MemoryHost>();
        save_game(*memory, state);
        save_history(*memory, state);
        stored = memory->documents;
        switch (GetParam()) {
            case Left::Board:
            case Left::Dragging:
                break;
            case Left::Menu:
                state.open_overlay(Overlay::Menu);
                break;
            case Left::Help:
                state.open_overlay(Overlay::Help);
                break;
            case Left::History:
                state.open_history();
                break;
            case Left::Settings:
                state.open_settings();
                break;
            case Left::ConfirmClear:
                state.open_history();
                state.open_overlay(Overlay::ClearDialog);
                break;
        }
        // host keeps a raw pointer into the MemoryHost that the view now owns; the pointer stays
        // valid only as long as view lives.
        host = memory.get();
        view = std::make_unique<GameView>(std::move(memory), std::move(state),
                                          theme_by_name("autumn"), wall, measure);
        // One draw happens before any press, so the view has laid out the board at W by H.
        view->draw(W, H, now);
        if (GetParam() == Left::Dragging) {
            // Four digits matches sum_puzzle, so block_targets gives the same positions the view
            // drew.
            const Layout layout =
                compute_layout({}, target_cells_for(view->state().puzzle.target), 4, W, H);
            for (const PlacedSlot& p : block_targets(view->state(), layout)) {
                // Presses the centre of the tray's minus block and moves two blocks down, leaving
                // a drag open when the link arrives.
                if (p.in_tray && p.slot.token == Token::op(Op::Sub)) {
                    const Point at{p.at.x + layout.block / 2, p.at.y + layout.block / 2};
                    view->press(at, now);
                    view->move({at.x, at.y + layout.block * 2}, now);
                }
            }
            ASSERT_TRUE(view->state().drag);
        }
        // Drops the saves made during setup, so the tests count only the saves the link causes.
        host->saves.clear();
    }

    ManualClock wall{1.8e9};
    FixedMeasure measure;
    MemoryHost* host = nullptr;
    std::unique_ptr<GameView> view;
    std::map<std::string, std::string, std::less<>> stored;  // the documents before the link
    double now = 100.0;
};

TEST_P(OpenLinkTest, EndsWhereAStartWithTheLinkEnds) {
    ASSERT_TRUE(view->open_link(LINK, now));

    // The reference is a fresh host holding the documents from before the link, together with the
    // link itself, restored the way a start does it; the live view must end up matching it.
    MemoryHost started;
    started.documents = stored;
    started.link = LINK;
    const Restored restored = restore_game(started, wall);

    const GameState& state = view->state();
    EXPECT_EQ(state.puzzle.digits, shared_puzzle().digits);
    EXPECT_EQ(state.challenge, 42u);
    EXPECT_FALSE(state.drag);
    // The touched row went into the history as skipped, as it does at a start.
    ASSERT_FALSE(state.history.empty());
    EXPECT_EQ(state.history.back().puzzle.digits, sum_puzzle().digits);
    EXPECT_FALSE(state.history.back().solved);
    // Every overlay is closed, exactly as after that start.
    EXPECT_EQ(state.overlay, restored.state.overlay);
    EXPECT_NE(state.overlay, Overlay::Help);
    EXPECT_NE(state.overlay, Overlay::History);
    EXPECT_NE(state.overlay, Overlay::ClearDialog);
    EXPECT_FALSE(state.settings_snapshot);
    EXPECT_EQ(state.row_tokens(), restored.state.row_tokens());
    EXPECT_EQ(state.history, restored.state.history);
    // The documents saved, the game first, and the same as that start saves.
    ASSERT_EQ(host->saves.size(), 3u);
    EXPECT_EQ(host->saves[0].first, GAME_KEY);
    EXPECT_EQ(host->saves[1].first, DAILY_KEY);
    EXPECT_EQ(host->saves[2].first, HISTORY_KEY);
    EXPECT_EQ(host->documents, started.documents);
    // The pointer sequence that was cut off ends quietly.
    view->release({W / 2, H / 2}, now);
    EXPECT_EQ(host->saves.size(), 3u);
}

TEST_P(OpenLinkTest, SomethingThatIsNoLinkChangesNothing) {
    const GameState before = view->state();
    // Empty text, plain words, a code that does not decode and an empty fragment must each return
    // false, leave the state as it was and save nothing.
    for (const char* text :
         {"", "not a link", "https://example.org/#@@@", "https://example.org/#"}) {
        EXPECT_FALSE(view->open_link(text, now)) << text;
        EXPECT_EQ(view->state(), before) << text;
    }
    EXPECT_TRUE(host->saves.empty());
}

INSTANTIATE_TEST_SUITE_P(Left, OpenLinkTest,
                         ::testing::Values(Left::Board, Left::Dragging, Left::Menu, Left::Help,
                                           Left::History, Left::Settings, Left::ConfirmClear));

// Opens the puzzle already on the board, given as a bare code with no address. The row 5 3 stays,
// challenge goes from 90 to 42, and no history entry is added.
TEST(OpenLink, ThePuzzleOnTheBoardKeepsItsRowAndTakesTheNewTime) {
    ManualClock wall(1.8e9);
    FixedMeasure measure;
    GameState state = GameState::fresh(Rng(7), wall);
    state.start_puzzle(shared_puzzle(), wall);
    state.assign_row(Row{Token::digit(5), Token::digit(3)});
    state.rebuild_tray();
    state.challenge = 90;
    GameView view(std::make_unique<MemoryHost>(), std::move(state), theme_by_name("autumn"), wall,
                  measure);
    ASSERT_TRUE(view.open_link(encode_code(shared_puzzle(), 42), 0));
    EXPECT_EQ(view.state().row_tokens(), (Row{Token::digit(5), Token::digit(3)}));
    EXPECT_EQ(view.state().challenge, 42u);
    EXPECT_TRUE(view.state().history.empty());
}

}  // namespace
}  // namespace tallyrow
