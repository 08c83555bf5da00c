/*
 * Tests for drawing the board and for hit testing on it, run against one fixed puzzle. BoardTest
 * starts the puzzle 1 2 3 4 = 10 on a manual wall clock and lays it out at a chosen window size.
 * board_texts draws the whole board and keeps only its texts, and header_elements draws just the
 * status texts. FixedMeasure makes text width follow the byte count, so label layout needs no
 * fonts. The last two tests check WakeSchedule and FrameClock on their own.
 */
#include "game/view/board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/view/frame_clock.hpp"
#include "game/view/header.hpp"
#include "game/view/panels/menu.hpp"
#include "tests/view/fixed_measure.hpp"

namespace tallyrow {
namespace {

// Builds a puzzle with the default operators and leaves its solution at the default, which these
// tests do not set.
Puzzle puzzle_of(std::vector<uint8_t> digits, int64_t target) {
    Puzzle p;
    p.digits = std::move(digits);
    p.target = target;
    p.ops = default_ops();
    return p;
}

// Keeps the text of each TextElement in drawing order and drops every other kind of element.
std::vector<std::string> texts(const std::vector<Element>& elements) {
    std::vector<std::string> out;
    for (const Element& e : elements) {
        if (const auto* t = std::get_if<TextElement>(&e)) out.push_back(t->text);
    }
    return out;
}

class BoardTest : public ::testing::Test {
  protected:
    BoardTest() : wall(1.8e9) {
        state = GameState::fresh(Rng(1), wall);
        state.start_puzzle(puzzle_of({1, 2, 3, 4}, 10), wall);
    }
    // The row is laid out for at least four blocks, so a shorter puzzle gets the same block size
    // as a four-digit one.
    Layout layout(float w = 1000, float h = 700) const {
        return compute_layout({}, target_cells_for(state.puzzle.target),
                              std::max<std::size_t>(4, state.puzzle.digits.size()), w, h);
    }
    // Each call uses a new BlockMotion and a WakeSchedule begun at time 0, so no motion or wake
    // carries over from one draw to the next. The idle time goes straight into the scene.
    std::vector<std::string> board_texts(double idle = 0) {
        std::vector<Element> out;
        const Layout lay = layout();
        BlockMotion motion;
        WakeSchedule wake;
        wake.begin(0);
        draw_board(out, BoardScene{state, lay, theme_by_name("autumn"), measure, 0, idle}, motion,
                   wake);
        return texts(out);
    }
    std::vector<Element> header_elements() {
        std::vector<Element> out;
        draw_status_texts(out, state, layout(), theme_by_name("autumn"));
        return out;
    }

    // wall is declared first, so it is built before the constructor body hands it to
    // GameState::fresh.
    ManualClock wall;
    FixedMeasure measure;
    GameState state;
};

TEST_F(BoardTest, IndexInRowRoundsAndClamps) {
    const Layout lay = layout(1400, 700);  // fits: the row shares its line with the sign
    ASSERT_TRUE(lay.fits);
    const float left = row_left_for(4, lay), pitch = lay.block + lay.gap;
    // first is the centre of block 0. Moving 1.49 pitches from it rounds to index 1 and 1.51
    // pitches rounds to 2. Positions far outside the row clamp to 0 and 3, and a row of length 0
    // gives 0.
    const float first = left + 0.5f * lay.block;
    EXPECT_EQ(index_in_row(first, 4, lay), 0u);
    EXPECT_EQ(index_in_row(first + 1.49f * pitch, 4, lay), 1u);
    EXPECT_EQ(index_in_row(first + 1.51f * pitch, 4, lay), 2u);
    EXPECT_EQ(index_in_row(-1e9f, 4, lay), 0u);
    EXPECT_EQ(index_in_row(1e9f, 4, lay), 3u);
    EXPECT_EQ(index_in_row(first, 0, lay), 0u);
}

TEST_F(BoardTest, RowAndSignShareALineOnlyWhenTheyFit) {
    const Layout wide = layout(1400, 700);
    const float N = wide.block, G = wide.gap;
    // On a wide window one line, seven blocks and seven gaps wide, is centred in 1400. The sign
    // then starts after the row's four pitches plus one more gap.
    EXPECT_FLOAT_EQ(row_left(state, wide), (1400 - 7 * G - 7 * N) / 2);
    EXPECT_EQ(sign_position(state, wide),
              (Point{row_left(state, wide) + 4 * (N + G) + G, wide.row_y}));

    const Layout narrow = layout(1000, 700);
    ASSERT_FALSE(narrow.fits);
    const float n = narrow.block, g = narrow.gap;
    EXPECT_FLOAT_EQ(row_left(state, narrow), (1000 - 3 * g - 4 * n) / 2);
    // On a narrow window the row is centred alone, four blocks and three gaps wide. The sign moves
    // down to tail_y, centred as a line three blocks and two gaps wide.
    EXPECT_EQ(sign_position(state, narrow), (Point{(1000 - 2 * g - 3 * n) / 2, narrow.tail_y}));
}

TEST_F(BoardTest, HitBlockPicksTheNearestWithinReach) {
    const Layout lay = layout();
    const std::vector<PlacedSlot> placed = block_targets(state, lay);
    ASSERT_EQ(placed.size(), 8u);  // four tray operators, four digits
    // placed lists the tray before the row, so placed[5] is the row's second digit, the 2. reach
    // reaches past the block's edge. A point at exactly reach below the centre still hits, and one
    // unit lower misses. grab.x is 0.9 N because the point is 0.4 N right of a centre that lies
    // 0.5 N from the block's left edge.
    const float N = lay.block, reach = 0.8f * N + 0.5f * lay.gap;
    const PlacedSlot& two = placed[5];
    const Point centre{two.at.x + N / 2, two.at.y + N / 2};

    auto hit = hit_block({centre.x + 0.4f * N, centre.y + reach}, state, lay);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->from, control::Pickup::From::Row);
    EXPECT_EQ(hit->index, 1u);
    EXPECT_FLOAT_EQ(hit->grab.x, 0.9f * N);

    EXPECT_FALSE(hit_block({centre.x, centre.y + reach + 1}, state, lay));

    const PlacedSlot& plus = placed[2];
    hit = hit_block({plus.at.x + N / 2, plus.at.y + N / 2}, state, lay);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->from, control::Pickup::From::Tray);
    EXPECT_EQ(hit->index, 2u);
    // The tray's third block stands over the row's middle: it goes into the middle gap.
    EXPECT_EQ(hit->insert_index, index_in_row(plus.at.x + N / 2, 5, lay));

    // Once the puzzle is solved nothing can be picked up, not even at a block's centre.
    state.phase = Phase::Solved;
    EXPECT_FALSE(hit_block(centre, state, lay));
}

TEST_F(BoardTest, TakeOutLineLiesHalfwayBetweenTrayAndRow) {
    const Layout lay = layout(430, 860);
    // The line lies half a block below the midpoint of tray_y and row_y. Points above it are in
    // the take-out zone.
    const float line = 0.5f * lay.block + (lay.tray_y + lay.row_y) / 2;
    EXPECT_TRUE(in_take_out({200, line - 0.5f}, lay));
    EXPECT_FALSE(in_take_out({200, line + 0.5f}, lay));
    EXPECT_TRUE(in_take_out({0, 860}, lay));  // the zone's corner counts
}

TEST_F(BoardTest, SolvedLineShowsTheTimeOrTheComparison) {
    state.phase = Phase::Solved;
    struct Case {
        std::optional<double> taken;
        std::optional<uint32_t> challenge;
        std::vector<std::string> texts;
    };
    // Both a 1.5 s time and no time at all show nothing when there is no challenge, while 75.4 s
    // shows as 1:15. With a challenge the time and the challenge both show: 59.5 s rounds to 1:00
    // and 61 s to 1:01.
    const std::vector<Case> cases = {
        {1.5, std::nullopt, {}},        {std::nullopt, std::nullopt, {}},
        {75.4, std::nullopt, {"1:15"}}, {59.5, 61, {"1:00", "1:01"}},
        {1.0, 90, {"0:01", "1:30"}},
    };
    for (const Case& c : cases) {
        state.taken = c.taken;
        state.challenge = c.challenge;
        std::vector<std::string> shown = board_texts();
        // The digits on the blocks are texts too.
        std::erase_if(shown, [](const std::string& s) { return s.size() == 1; });
        EXPECT_EQ(shown, c.texts) << (c.taken ? *c.taken : -1.0);
    }
}

TEST_F(BoardTest, InformationLineAndRunningTotal) {
    // 125 s shows as 2:05. Putting × after the 1 makes the row read 1 × 234, so the total shows as
    // (234). A trailing + leaves the row unable to evaluate.
    state.challenge = 125;
    state.show_total = true;
    state.row.insert(state.row.begin() + 1, state.new_slot(Token::op(Op::Mul)));
    std::vector<std::string> shown = board_texts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "2:05"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "(234)"), shown.end());
    // A row that does not evaluate shows no total.
    state.row.push_back(state.new_slot(Token::op(Op::Add)));
    shown = board_texts();
    EXPECT_EQ(
        std::count_if(shown.begin(), shown.end(), [](const std::string& s) { return s[0] == '('; }),
        0);
}

TEST_F(BoardTest, HintWavesTheTrayThenTheRowsOperators) {
    state.stats.solved = 1;  // 18 s before the first wave
    EXPECT_TRUE(hint_lifts(state, 17.9).empty());
    // Every tray block gets an entry, and later ones stay at 0 until their turn. The first block
    // peaks 0.25 s after the wave starts. The wave is over by 19.3 s and starts again 10 s after
    // it began.
    auto lifts = hint_lifts(state, 18.25);
    ASSERT_EQ(lifts.size(), 4u);
    EXPECT_NEAR(lifts[state.tray[0].id], 1.0f, 1e-5);  // the first block is at the top of its lift
    EXPECT_FLOAT_EQ(lifts[state.tray[3].id], 0.0f);    // the last starts 0.7 s later
    EXPECT_TRUE(hint_lifts(state, 18 + 1.3).empty());
    EXPECT_EQ(hint_lifts(state, 28.25).size(), 4u);  // the next period

    // With every gap filled, the row's operators wave instead.
    for (std::size_t i : {1u, 3u, 5u}) {
        state.row.insert(state.row.begin() + static_cast<std::ptrdiff_t>(i),
                         state.new_slot(Token::op(Op::Sub)));
    }
    lifts = hint_lifts(state, 18.25);
    ASSERT_EQ(lifts.size(), 3u);
    EXPECT_TRUE(lifts.contains(state.row[1].id));

    // While an overlay is open no block waves.
    state.open_overlay(Overlay::Menu);
    EXPECT_TRUE(hint_lifts(state, 18.25).empty());
}

TEST_F(BoardTest, StatusTextsShowSolvesAndStreaksWorthShowing) {
    // With no solves nothing shows. A streak of 1 is left out and a streak of 2 is shown.
    EXPECT_TRUE(texts(header_elements()).empty());
    state.stats.solved = 3;
    state.stats.streak = 1;
    EXPECT_EQ(texts(header_elements()), std::vector<std::string>{"3 solved"});
    state.stats.streak = 2;
    EXPECT_EQ(texts(header_elements()), (std::vector<std::string>{"3 solved", "streak of 2"}));
}

// A count that would shrink past reading beside the buttons moves under the header, where the
// whole width is its own, but only where the space above the tray holds it.
TEST_F(BoardTest, LongStatusTextsMoveUnderTheHeaderWhereThereIsRoom) {
    struct Case {
        float w, h;
        uint64_t solved, streak;
        bool under;
    };
    // Short counts stay in the header. A six-digit solve count or a five-digit streak moves under
    // it at 320x400. At 430x860 and 1000x700 the long counts still fit beside the buttons. At
    // 330x140 there is no room above the tray, so they stay in the header.
    for (const Case c : {Case{320, 400, 12, 4, false}, Case{320, 400, 123456, 4, true},
                         Case{320, 400, 12, 98765, true}, Case{430, 860, 123456, 98765, false},
                         Case{1000, 700, 123456, 98765, false}, Case{330, 140, 123456, 4, false}}) {
        state.stats.solved = c.solved;
        state.stats.streak = c.streak;
        const Layout lay = layout(c.w, c.h);
        std::vector<Element> out;
        draw_status_texts(out, state, lay, theme_by_name("autumn"));
        ASSERT_EQ(out.size(), 2u);
        const auto& first = std::get<TextElement>(out[0]);
        const auto& second = std::get<TextElement>(out[1]);
        const float header_bottom = lay.header_y + lay.header_size();
        SCOPED_TRACE(first.text + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(first.box.y >= header_bottom, c.under);
        EXPECT_LE(second.size, first.size);
        if (c.under) {
            EXPECT_GT(first.box.w, lay.header_button(Header::Menu).x);
            EXPECT_LE(second.box.y + second.box.h, lay.tray_y);
            EXPECT_GE(second.size, 0.75f * 0.8f * lay.text_unit);
        } else {
            EXPECT_LE(first.box.x + first.box.w, lay.header_button(Header::Menu).x);
            EXPECT_GE(first.box.y, lay.header_y);
            EXPECT_LE(second.box.y + second.box.h, header_bottom);
        }
    }
}

TEST_F(BoardTest, MenuCaptionSaysWhereTheMainButtonLeads) {
    // A fresh puzzle reads Play, and a daily puzzle of today reads Today's puzzle. A row moved
    // from its start reads Continue, and a solved puzzle reads Next puzzle.
    EXPECT_EQ(menu_caption(state, wall), "Play");
    state.daily_of = day_number(wall);
    EXPECT_EQ(menu_caption(state, wall), "Today's puzzle");
    state.daily_of.reset();
    std::swap(state.row[0], state.row[1]);
    EXPECT_EQ(menu_caption(state, wall), "Continue");
    state.phase = Phase::Solved;
    EXPECT_EQ(menu_caption(state, wall), "Next puzzle");
}

TEST(WakeSchedule, KeepsAPendingDeadlineThatIsNotMuchLater) {
    WakeSchedule wake;
    wake.begin(0);
    wake.schedule_wake(5);
    EXPECT_EQ(wake.finish(), 5.0);
    wake.begin(1);
    // Delays count from the time given to begin. So 1 + 3.97 is 4.97, and 2 + 1 is 3.0.
    wake.schedule_wake(3.97);  // 4.97: the pending 5.0 is within 50 ms, so it stays
    EXPECT_EQ(wake.finish(), 5.0);
    wake.begin(2);
    wake.schedule_wake(1);  // much earlier: replaces it
    EXPECT_EQ(wake.finish(), 3.0);
    wake.begin(4);
    // Nothing was asked after begin(4), so finish reports no wake.
    EXPECT_FALSE(wake.finish());  // nothing asked for: no wake-up
}

TEST(FrameClock, FactorFollowsTheFrameTime) {
    FrameClock clock;
    EXPECT_EQ(clock.tick(10), 0.0f);
    // The factor is 1 − exp(−16·dt). The first tick has no earlier time, so it gives 0. The jump
    // from 10.016 to 11 is capped at dt = 0.05.
    EXPECT_NEAR(clock.tick(10.016), 1 - std::exp(-16 * 0.016), 1e-5);
    EXPECT_NEAR(clock.tick(11), 1 - std::exp(-16 * 0.05), 1e-5);  // long pauses are capped
    EXPECT_EQ(clock.tick(5), 0.0f);                               // the clock went back
}

}  // namespace
}  // namespace tallyrow
