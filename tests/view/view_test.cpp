/*
 * Drives a GameView through presses, moves and releases on a 1000 × 700 board with the puzzle 1 2
 * 3 4 = 10, and checks the resulting row, the order of host calls, and the frame and wake
 * requests. RecordingHost writes feedback and saves into one log owned by the fixture, so each
 * test compares the exact sequence. The fixture recomputes the layout to find block centres, and
 * place() performs a whole drag from tray to row. Later suites check the first restore from a
 * MemoryHost and that drop indices break exact halves toward the later place.
 */
#include "game/view/view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/store/documents.hpp"
#include "game/view/board.hpp"
#include "game/view/panels/menu.hpp"
#include "tests/view/fixed_measure.hpp"

namespace tallyrow {
namespace {

// Records what the game asked of its host, in one list, so the order of follow-ups shows.
class RecordingHost final : public Host {
  public:
    // Points at the fixture's log; save and feedback write through it, so it must be set before
    // the view calls the host.
    std::vector<std::string>* log = nullptr;
    std::vector<std::string> shared;
    // What share returns: false makes the view fall back to the clipboard and its notice, true
    // means the host took the text.
    bool accept_share = false;

    std::optional<std::string> load(std::string_view) override { return std::nullopt; }
    void save(std::string_view key, std::string_view value) override {
        log->push_back("save " + std::string(key));
        // Keeps only the latest value per key; the order of saves lives in the log.
        last_saved[std::string(key)] = std::string(value);
    }
    Insets insets() const override { return {}; }
    void feedback(uint8_t kind) override { log->push_back("feedback " + std::to_string(kind)); }
    bool share(std::string_view text) override {
        shared.emplace_back(text);
        return accept_share;
    }
    std::optional<std::string> launch_link() override { return std::nullopt; }

    std::map<std::string, std::string> last_saved;
};

constexpr float W = 1000;
constexpr float H = 700;

// 1 2 3 4 = 10, solved by placing three + between the digits.
Puzzle sum_puzzle() {
    Puzzle p;
    p.digits = {1, 2, 3, 4};
    p.target = 10;
    p.solution = {Token::digit(1), Token::op(Op::Add), Token::digit(2), Token::op(Op::Add),
                  Token::digit(3), Token::op(Op::Add), Token::digit(4)};
    p.ops = default_ops();
    return p;
}

class GameViewTest : public ::testing::Test {
  protected:
    // The host is created here and handed to the view; host stays a raw pointer into it, valid as
    // long as view owns it.
    GameViewTest() : wall(1.8e9) {
        GameState state = GameState::fresh(Rng(7), wall);
        state.start_puzzle(sum_puzzle(), wall);
        auto h = std::make_unique<RecordingHost>();
        h->log = &log;
        host = h.get();
        view = std::make_unique<GameView>(std::move(h), std::move(state), theme_by_name("autumn"),
                                          wall, measure);
    }

    Frame draw() { return view->draw(W, H, now); }
    Layout layout() const {
        // Recomputed from the same inputs on each call: no insets, the target's cells, four digits
        // and the window size.
        return compute_layout({}, target_cells_for(view->state().puzzle.target), 4, W, H);
    }
    // Centre of the tray block holding `op`, or of the row block at `index`.
    Point tray_centre(Op op) const {
        // Looks through the placed slots for a tray block with this operator; with none, a failure
        // is recorded and the origin is returned.
        for (const PlacedSlot& p : block_targets(view->state(), layout())) {
            if (p.in_tray && p.slot.token == Token::op(op)) return centre(p.at);
        }
        ADD_FAILURE() << "no such tray block";
        return {};
    }
    Point row_centre(std::size_t index) const {
        for (const PlacedSlot& p : block_targets(view->state(), layout())) {
            if (!p.in_tray && p.index == index) return centre(p.at);
        }
        ADD_FAILURE() << "no such row block";
        return {};
    }
    Point centre(Point top_left) const {
        // block_targets gives top-left corners, so half a block is added on each axis.
        const float N = layout().block;
        return {top_left.x + N / 2, top_left.y + N / 2};
    }
    // The x halfway between row blocks `index` and `index + 1`.
    float gap_x(std::size_t index) const {
        return (row_centre(index).x + row_centre(index + 1).x) / 2;
    }

    // Drags the tray's `op` into the gap after row block `index` and lets go.
    void place(Op op, std::size_t index) {
        // The drop x is halfway between the two row blocks, and y is on the row's centre line.
        const float x = gap_x(index);
        const float y = row_centre(0).y;
        const Point from = tray_centre(op);
        view->press(from, now);
        // The drag passes an intermediate point, 40 below the midpoint between tray and row,
        // before it reaches the gap.
        view->move({x, (from.y + y) / 2 + 40}, now);
        view->move({x, y}, now);
        view->release({x, y}, now);
        draw();
    }

    Row row() const { return view->state().row_tokens(); }

    ManualClock wall;
    FixedMeasure measure;
    std::vector<std::string> log;
    RecordingHost* host = nullptr;
    std::unique_ptr<GameView> view;
    double now = 100.0;
};

TEST_F(GameViewTest, DragFromTrayIntoRowSavesOnDrop) {
    draw();
    const float x = gap_x(0);
    view->press(tray_centre(Op::Add), now);
    ASSERT_TRUE(view->state().drag);
    // Picking up a block gives feedback kind 0 at once.
    EXPECT_EQ(log, std::vector<std::string>{"feedback 0"});
    // The block is in the row from the first moment of the drag; nothing is saved while held.
    view->move({x, row_centre(0).y}, now);
    EXPECT_EQ(log.size(), 1u);
    view->release({x, row_centre(0).y}, now);
    EXPECT_FALSE(view->state().drag);
    // Dropped in the gap after index 0, the + sits at index 1, ahead of the 2.
    EXPECT_EQ(row(), (Row{Token::digit(1), Token::op(Op::Add), Token::digit(2), Token::digit(3),
                          Token::digit(4)}));
    EXPECT_EQ(log, (std::vector<std::string>{"feedback 0", "save tallyrow/game"}));
    // The stored game is exactly write_game of the state after the drop.
    EXPECT_EQ(host->last_saved["tallyrow/game"], write_game(view->state()));
}

TEST_F(GameViewTest, SolvingFollowsUpInOrder) {
    draw();
    // Gaps count the row as it grows: after the first drop it is 1 + 2 3 4, gap 2 gives 1 + 2 + 3
    // 4, and gap 4, after the 3, completes 1 + 2 + 3 + 4.
    place(Op::Add, 0);
    place(Op::Add, 2);
    log.clear();
    place(Op::Add, 4);
    EXPECT_EQ(view->state().phase, Phase::Solved);
    // The last drop logs its pickup, then feedback kind 2, then the three documents in the order
    // game, daily, history.
    EXPECT_EQ(log, (std::vector<std::string>{"feedback 0", "feedback 2", "save tallyrow/game",
                                             "save tallyrow/daily", "save tallyrow/history"}));
    EXPECT_NE(host->last_saved["tallyrow/game"].find("\"Solved\""), std::string::npos);
    // Solved: no skip button, no tray, and a tap anywhere on the board moves on.
    log.clear();
    const Rect skip = layout().header_button(Header::Primary);
    // Pressing and releasing where the skip button sat starts the next puzzle and saves the same
    // three documents.
    view->press({skip.x + 1, skip.y + 1}, now);
    view->release({skip.x + 1, skip.y + 1}, now);
    EXPECT_EQ(view->state().phase, Phase::Playing);
    EXPECT_EQ(log, (std::vector<std::string>{"save tallyrow/game", "save tallyrow/daily",
                                             "save tallyrow/history"}));
}

TEST_F(GameViewTest, DroppingAboveTheMidlineTakesAnOperatorOut) {
    draw();
    place(Op::Add, 0);
    log.clear();
    // Row index 1 is the + placed just before.
    const Point from = row_centre(1);
    view->press(from, now);
    ASSERT_TRUE(view->state().drag);
    // Releasing at tray_y, above the midline, removes the operator; feedback kind 1 follows the
    // pickup's kind 0.
    view->move({from.x, layout().tray_y}, now);
    view->release({from.x, layout().tray_y}, now);
    EXPECT_EQ(row(), (Row{Token::digit(1), Token::digit(2), Token::digit(3), Token::digit(4)}));
    EXPECT_EQ(log, (std::vector<std::string>{"feedback 0", "feedback 1", "save tallyrow/game"}));
}

TEST_F(GameViewTest, DroppingInTheTakeOutZoneTakesAnOperatorOut) {
    draw();
    // The × placed after index 1 sits at index 2, which is the block pressed next.
    place(Op::Mul, 1);
    const Rect zone = layout().take_out_zone;
    // 20 above the window's bottom, centred across the take-out zone.
    const Point inside{zone.x + zone.w / 2, H - 20};
    view->press(row_centre(2), now);
    view->move(inside, now);
    view->release(inside, now);
    EXPECT_EQ(row(), (Row{Token::digit(1), Token::digit(2), Token::digit(3), Token::digit(4)}));
}

TEST_F(GameViewTest, DigitsSlideButNeverLeaveTheRow) {
    draw();
    const Point from = row_centre(0);
    view->press(from, now);
    // While the drag moves, the 1 already slides to the last place.
    view->move({row_centre(3).x, from.y}, now);
    EXPECT_EQ(row(), (Row{Token::digit(2), Token::digit(3), Token::digit(4), Token::digit(1)}));
    view->release({row_centre(3).x, 5}, now);  // above the midline: digits stay anyway
    EXPECT_EQ(row(), (Row{Token::digit(2), Token::digit(3), Token::digit(4), Token::digit(1)}));
}

TEST_F(GameViewTest, CancelRestoresTheGameAsItWasAtThePress) {
    draw();
    place(Op::Sub, 1);
    // The state after the −, which cancel must bring back even though the drag has already changed
    // the row.
    const GameState before = view->state();
    log.clear();
    view->press(tray_centre(Op::Add), now);
    view->move({gap_x(2), row_centre(0).y}, now);
    ASSERT_NE(view->state(), before);
    view->cancel(now);
    EXPECT_EQ(view->state(), before);
    EXPECT_EQ(log, std::vector<std::string>{"feedback 0"});  // and nothing saved
    // A release after the cancel does nothing.
    view->release({gap_x(2), row_centre(0).y}, now);
    EXPECT_EQ(view->state(), before);
}

TEST_F(GameViewTest, PressBetweenBlocksDoesNothing) {
    draw();
    view->press({5, H / 2}, now);
    view->release({5, H / 2}, now);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(view->state().drag);
}

TEST_F(GameViewTest, SkipForgetsPositionsAndSavesBoth) {
    draw();
    const Rect skip = layout().header_button(Header::Primary);
    // The press on the right edge and the release on the left edge both count as on the button.
    view->press({skip.x + skip.w, skip.y}, now);  // edges count
    view->release({skip.x, skip.y}, now);
    EXPECT_EQ(log, (std::vector<std::string>{"save tallyrow/game", "save tallyrow/daily",
                                             "save tallyrow/history"}));
    ASSERT_EQ(view->state().history.size(), 1u);
    // Skipping adds one history entry, marked as skipped.
    EXPECT_TRUE(view->state().history[0].is_skipped());
}

TEST_F(GameViewTest, MenuOpensFromTheHeaderAndClosesWithItsMainButton) {
    draw();
    const Rect menu = layout().header_button(Header::Menu);
    view->press({menu.x + 1, menu.y + 1}, now);
    view->release({menu.x + 1, menu.y + 1}, now);
    ASSERT_EQ(view->state().overlay, Overlay::Menu);
    draw();
    const Rect main = menu_geometry(layout()).main;
    // The menu closes on the press alone, with no release.
    view->press({main.x + main.w / 2, main.y + main.h / 2}, now);
    EXPECT_NE(view->state().overlay, Overlay::Menu);
    // One feedback for the header button, one for the main button.
    EXPECT_EQ(log, (std::vector<std::string>{"feedback 0", "feedback 0"}));
}

TEST_F(GameViewTest, IdleMenuAsksForNoFrameAndNoWake) {
    view->press({0, 0}, now);  // before any draw: nothing to hit
    view->release({0, 0}, now);
    draw();
    const Rect menu = layout().header_button(Header::Menu);
    view->press({menu.x + 1, menu.y + 1}, now);
    view->release({menu.x + 1, menu.y + 1}, now);
    const Frame frame = draw();
    EXPECT_FALSE(frame.wants_animation_frame);
    EXPECT_FALSE(frame.wake_at);
}

TEST_F(GameViewTest, IdleBoardWakesOnlyForTheHint) {
    Frame frame = draw();  // a first player (nothing solved yet): the hint comes after 5 s
    EXPECT_FALSE(frame.wants_animation_frame);
    ASSERT_TRUE(frame.wake_at);
    // The wake time is absolute: now, 100, plus the 5 s delay.
    EXPECT_DOUBLE_EQ(*frame.wake_at, now + 5);
    now += 5.1;
    frame = draw();
    EXPECT_TRUE(frame.wants_animation_frame);  // the tray blocks wave
    now += 1.2;
    frame = draw();
    EXPECT_FALSE(frame.wants_animation_frame);
    ASSERT_TRUE(frame.wake_at);
    // The wave ended before 106.3, and the next one is due at 115, 10 s after the first at 105.
    EXPECT_NEAR(*frame.wake_at, 100 + 5 + 10, 1e-9);  // the next wave
}

TEST_F(GameViewTest, SolvedBoardIsQuiet) {
    draw();
    place(Op::Add, 0);
    place(Op::Add, 2);
    place(Op::Add, 4);
    // Up to 200 frames of 16 ms, about 3.2 s, let the solving animations finish.
    for (int i = 0; i < 200; ++i) {
        now += 0.016;
        if (!draw().wants_animation_frame) break;
    }
    // Even 100 s later a solved board asks for no wake, so no hint is scheduled on it.
    now += 100;
    const Frame frame = draw();
    EXPECT_FALSE(frame.wants_animation_frame);
    EXPECT_FALSE(frame.wake_at);
}

TEST_F(GameViewTest, BlocksGlideToTheirNewPlaces) {
    draw();
    now += 0.016;
    draw();
    // row[3] is the digit 4; its id follows it through the move.
    const uint64_t four = view->state().row[3].id;
    const Point start = *view->drawn_position(four);
    place(Op::Add, 0);  // the 4 moves one place to the right
    Point target{};
    for (const PlacedSlot& p : block_targets(view->state(), layout())) {
        if (p.slot.id == four) target = p.at;
    }
    ASSERT_GT(target.x, start.x);
    now += 0.016;
    Frame frame = draw();
    const Point halfway = *view->drawn_position(four);
    EXPECT_TRUE(frame.wants_animation_frame);
    EXPECT_GT(halfway.x, start.x);
    EXPECT_LT(halfway.x, target.x);
    int frames = 0;
    // Counts frames until the view stops asking for them; fewer than 100 means the glide ends on
    // its own, exactly at the target.
    while (frame.wants_animation_frame && frames < 100) {
        now += 0.016;
        frame = draw();
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_EQ(*view->drawn_position(four), target);
}

TEST_F(GameViewTest, ResizeSnapsBlocksToTheirPlaces) {
    draw();
    now += 0.016;
    draw();
    place(Op::Add, 0);
    now += 0.016;
    // Drawn at 900 wide one frame after the drop, while the glide would still be under way.
    view->draw(900, 700, now);
    const Layout small = compute_layout({}, 3, 4, 900, 700);
    // Every block is drawn exactly at its place in the new layout, with no glide.
    for (const PlacedSlot& p : block_targets(view->state(), small)) {
        EXPECT_EQ(*view->drawn_position(p.slot.id), p.at);
    }
}

TEST_F(GameViewTest, ShareCopiesTheLinkAndShowsTheNotice) {
    draw();
    const Rect share = layout().header_button(Header::Share);
    view->press({share.x + 2, share.y + 2}, now);
    view->release({share.x + 2, share.y + 2}, now);
    // Sharing logs one feedback and saves nothing.
    EXPECT_EQ(log, std::vector<std::string>{"feedback 0"});
    ASSERT_EQ(host->shared.size(), 1u);
    const std::optional<std::string> copied = view->take_clipboard_text();
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, host->shared[0]);
    // The copied text begins with the game's name and an https address.
    EXPECT_EQ(copied->rfind("Tallyrow https://", 0), 0u);
    EXPECT_FALSE(view->take_clipboard_text());  // handed over once
    Frame frame = draw();
    EXPECT_TRUE(view->notice(now));
    ASSERT_TRUE(frame.wake_at);
    // The notice lasts 2 s, and the view asks to be woken when it ends.
    EXPECT_DOUBLE_EQ(*frame.wake_at, now + 2);
    now += 2;
    draw();
    EXPECT_FALSE(view->notice(now));
}

TEST_F(GameViewTest, HostThatTakesTheShareLeavesTheClipboardAlone) {
    host->accept_share = true;
    draw();
    const Rect share = layout().header_button(Header::Share);
    view->press({share.x + 2, share.y + 2}, now);
    view->release({share.x + 2, share.y + 2}, now);
    EXPECT_EQ(host->shared.size(), 1u);
    // With the host taking the text, nothing is left on the clipboard and no notice shows.
    EXPECT_FALSE(view->take_clipboard_text());
    EXPECT_FALSE(view->notice(now));
}

}  // namespace
}  // namespace tallyrow

namespace tallyrow {
namespace {

TEST(GameViewRestore, FirstStartOpensTheMenuOnTodaysPuzzle) {
    ManualClock wall(1.8e9);
    FixedMeasure measure;
    auto host = std::make_unique<MemoryHost>();
    // The theme is the only document present, so this is a first start with a palette already
    // chosen.
    host->documents["tallyrow/theme"] = "dark";
    MemoryHost* recorded = host.get();
    GameView view = GameView::restore(std::move(host), wall, measure);
    EXPECT_EQ(view.state().overlay, Overlay::Menu);
    EXPECT_EQ(view.state().daily_of, day_number(wall));
    EXPECT_EQ(view.theme().name, "dark");
    // Restoring writes the three game documents at once: game first, then daily and history.
    ASSERT_EQ(recorded->saves.size(), 3u);
    EXPECT_EQ(recorded->saves[0].first, "tallyrow/game");
    EXPECT_EQ(recorded->saves[1].first, "tallyrow/daily");
    EXPECT_EQ(recorded->saves[2].first, "tallyrow/history");
    // A phone-sized draw at time 1 must be idle: the menu asks for no frame and no wake.
    const Frame frame = view.draw(430, 860, 1);
    EXPECT_EQ(frame.background, view.theme().window);
    EXPECT_FALSE(frame.wants_animation_frame);
    EXPECT_FALSE(frame.wake_at);
}

// The index that a centre x takes in a row of `count` blocks, worked out in long double from
// the layout's numbers: exact halves, as the geometry makes them, round away from zero.
std::size_t exact_index(long double x, std::size_t count, const Layout& lay) {
    // N is the block, G the gap, W the window width and L the number of places in the row.
    const long double N = lay.block, G = lay.gap, W = lay.width, L = count;
    const long double left =
        lay.fits ? (W - (L + lay.target_cells) * (N + G)) / 2 : (W - (L - 1) * G - L * N) / 2;
    // q is how many pitches x lies past the first block's centre; for example, q = 1.5 falls
    // exactly between places 1 and 2.
    const long double q = (x - left - N / 2) / (N + G);
    const long double k =
        std::fabs(q - std::round(q)) > 0.5L - 1e-9L ? std::floor(q) + 1 : std::round(q);
    // Clamped to 0 … L − 1, so points beyond either end give the first or the last place.
    return static_cast<std::size_t>(std::clamp<long double>(k, 0, L - 1));
}

bool is_tie(long double x, std::size_t count, const Layout& lay) {
    const long double N = lay.block, G = lay.gap, W = lay.width, L = count;
    const long double left =
        lay.fits ? (W - (L + lay.target_cells) * (N + G)) / 2 : (W - (L - 1) * G - L * N) / 2;
    const long double q = (x - left - N / 2) / (N + G);
    // True when the fractional part of q, q − floor(q), lies within 1e-9 of 0.5.
    return std::fabs(std::fabs(q - std::floor(q)) - 0.5L) < 1e-9L;
}

// A tray block dragged straight down from its place lies exactly halfway between two places of
// the row: it lands in the later one at every window size, both when it is picked up (the insert
// index) and while it moves (the move index).
TEST(DropIndex, ExactHalvesRoundAwayFromZeroAtEveryWindowSize) {
    for (const auto& [w, h] : {std::pair{430.0f, 860.0f}, std::pair{320.0f, 480.0f},
                               std::pair{500.0f, 900.0f}, std::pair{1024.0f, 768.0f}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ManualClock wall(1.8e9);
        FixedMeasure measure;
        GameState state = GameState::fresh(Rng(7), wall);
        state.start_puzzle(sum_puzzle(), wall);
        GameView view(std::make_unique<MemoryHost>(), std::move(state), theme_by_name("autumn"),
                      wall, measure);
        view.draw(w, h, 1.0);
        // Rebuilt for this window with sum_puzzle's target of 10 and four digits.
        const Layout lay = compute_layout({}, target_cells_for(10), 4, w, h);
        const float N = lay.block;
        int ties = 0;
        for (const Op op : default_ops()) {
            SCOPED_TRACE(static_cast<int>(op));
            Point from{};
            std::size_t tray_index = 0;
            // Finds the tray block for op, keeping its centre and tray index; from.x stays 0 if
            // there is none, which the next assertion catches.
            for (const PlacedSlot& p : block_targets(view.state(), lay)) {
                if (!p.in_tray || p.slot.token != Token::op(op)) continue;
                from = {p.at.x + N / 2, p.at.y + N / 2};
                tray_index = p.index;
            }
            ASSERT_GT(from.x, 0);
            // The tray block's centre as the geometry has it, free of float rounding.
            const long double n = static_cast<long double>(view.state().tray.size());
            const long double pitch = static_cast<long double>(N) + lay.gap;
            const long double exact_x =
                tray_index * pitch + (lay.width - ((n - 1) * lay.gap + n * N)) / 2 + N / 2.0L;
            const std::size_t row_before = view.state().row.size();
            // Once picked up, the block joins the row, so the places number row_before + 1; ties
            // counts the ops whose centre falls exactly between two places.
            if (is_tie(exact_x, row_before + 1, lay)) ++ties;

            view.press(from, 2.0);
            ASSERT_TRUE(view.state().drag);
            // The dragged block's index in the row, or the row's size if it is not there.
            auto dragged_index = [&] {
                const GameState& s = view.state();
                for (std::size_t i = 0; i < s.row.size(); ++i) {
                    if (s.row[i].id == s.drag->slot_id) return i;
                }
                return s.row.size();
            };
            // Checked at the press, the insert index, and again after the straight move down onto
            // the row's centre line, the move index.
            EXPECT_EQ(dragged_index(), exact_index(exact_x, row_before + 1, lay));
            const Point down{from.x, lay.row_y + N / 2};
            view.move(down, 2.0);
            EXPECT_EQ(dragged_index(), exact_index(exact_x, row_before + 1, lay));
            // Cancel and a redraw put the row back, so each op starts from the same four digits.
            view.cancel(2.0);
            view.draw(w, h, 3.0);
        }
        // At least one op must land on an exact half, or this window size would not test the
        // rounding.
        EXPECT_GT(ties, 0);
    }
}

}  // namespace
}  // namespace tallyrow
