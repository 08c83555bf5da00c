/*
 * Checks sharing a puzzle as a link: the text built from a pending share, the notice shown after a
 * copy, and sharing from a row of the history panel. There the text is first offered to the host,
 * and only if the host does not take it does it go to the clipboard and show the copy notice for
 * two seconds after the latest share. Decoding the copied text must give back the same puzzle and
 * the whole seconds of the solve.
 */
#include <gtest/gtest.h>

#include "core/code.hpp"
#include "history_support.hpp"

namespace tallyrow::history_test {
namespace {

// The web address comes from a build-time macro, so the tests build every expected link from it
// rather than from a literal.
const std::string WEB = TALLYROW_WEB_ADDRESS;

TEST(ShareText, HeadlineWithTimeAndLink) {
    struct Case {
        std::optional<uint32_t> seconds;
        std::string headline;
    };
    // Times read minutes:seconds with minutes never folded into hours (3605 s gives 60:05); with
    // no time, the clock and its number are left out entirely.
    const Case cases[] = {
        {75, "Tallyrow \u23F1 1:15 "},  {59, "Tallyrow \u23F1 0:59 "},   {600, "Tallyrow \u23F1 10:00 "},
        {3605, "Tallyrow \u23F1 60:05 "}, {0, "Tallyrow \u23F1 0:00 "}, {std::nullopt, "Tallyrow "},
    };
    const Puzzle puzzle = puzzle_of({4, 2, 7, 1}, 14);
    for (const Case& c : cases) {
        // The share carries a has-time flag and a seconds value, which is 0 when the case has no
        // time.
        const PendingShare share{puzzle, c.seconds.has_value(), c.seconds.value_or(0)};
        EXPECT_EQ(share_text(share), c.headline + WEB + "#" + encode_code(puzzle, c.seconds));
    }
}

TEST(ShareText, WebAddressIsHttpsEndingInSlash) {
    // rfind from position 0 only matches at the start, so this is a prefix check.
    EXPECT_EQ(WEB.rfind("https://", 0), 0u);
    EXPECT_EQ(WEB.back(), '/');
}

// Above the header, where it covers no list row and no tray on any screen.
TEST(CopyNotice, StandsAboveTheHeaderAcrossTheWindow) {
    // The window is 430 wide, which the notice's box must span exactly.
    const Layout lay = compute_layout({}, 3, 4, 430, 860);
    for (const Theme& theme : THEMES) {
        std::vector<Element> out;
        draw_copy_notice(out, lay, theme);
        ASSERT_EQ(out.size(), 1u);
        const auto& t = std::get<TextElement>(out[0]);
        EXPECT_EQ(t.text, "Link copied");
        EXPECT_EQ(t.box.x, 0);
        EXPECT_EQ(t.box.w, 430);
        EXPECT_EQ(t.box.y + t.box.h, lay.header_y);
        EXPECT_GE(t.box.y, 0);
        // The box must hold a line of 1.2 times the text size; the 0.01 allows for float rounding.
        EXPECT_LE(1.2f * t.size, t.box.h + 0.01f);
        EXPECT_EQ(t.h_align, HAlign::Center);
        // The notice's opacity never falls below 0.8, even in themes with fainter text.
        EXPECT_EQ(t.color, (Color{theme.ink.rgb, std::max(0.8f, theme.text_opacity)}));
    }
}

class ShareFromHistoryTest : public HistoryPanelTest {
protected:
    // Taps the share area of history entry `index`'s row.
    void share_row(std::size_t index) {
        const std::optional<Rect> row = row_of(index);
        ASSERT_TRUE(row);
        // The tap lands in the middle of the share column at the window's right edge, halfway down
        // the row.
        tap({W - geometry().share_width / 2, row->y + row->h / 2});
    }
    // The first solve's 75.4 s shares as 1:15, and the third solve's time is too short to be kept.
    std::vector<Entry> history{solved_entry(puzzle_of({3, 1, 5, 2}, 11), 1, 75.4f),
                               skipped_entry(puzzle_of({9, 8, 7, 6}, 30)),
                               solved_entry(puzzle_of({1, 1, 2, 2}, 6), 2)};  // under 2 s: no time kept
};

TEST_F(ShareFromHistoryTest, ClipboardLinkDecodesToTheSamePuzzleAndTime) {
    make_view(history);
    open_panel();
    share_row(0);
    // The memory host does not accept by default, so the text also lands on the clipboard and the
    // notice shows.
    ASSERT_EQ(host->shared.size(), 1u);  // offered to the host first
    const std::optional<std::string> copied = view->take_clipboard_text();
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, host->shared[0]);
    EXPECT_EQ(copied->rfind("Tallyrow \u23F1 1:15 " + WEB + "#", 0), 0u);

    const std::optional<DecodedCode> decoded = decode_code(*copied);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(puzzle_text(decoded->puzzle), puzzle_text(history[0].puzzle));
    EXPECT_EQ(decoded->seconds, 75u);
    EXPECT_EQ(view->state().overlay, Overlay::History);  // sharing stays on the panel
    EXPECT_TRUE(shows(draw(), "Link copied"));
}

TEST_F(ShareFromHistoryTest, EntriesWithoutTimeShareWithoutTime) {
    make_view(history);
    open_panel();
    for (std::size_t index : {1u, 2u}) {
        share_row(index);
        const std::optional<std::string> copied = view->take_clipboard_text();
        ASSERT_TRUE(copied);
        // Entries without a time share the bare headline, with no clock, before the link.
        EXPECT_EQ(*copied, "Tallyrow " + WEB + "#" + encode_code(history[index].puzzle, std::nullopt));
        const std::optional<DecodedCode> decoded = decode_code(*copied);
        ASSERT_TRUE(decoded);
        EXPECT_FALSE(decoded->seconds);
    }
    // Sharing a skipped row does not reopen it.
    EXPECT_EQ(view->state().overlay, Overlay::History);
    EXPECT_EQ(view->state().history, history);
}

TEST_F(ShareFromHistoryTest, NoticeLastsTwoSecondsAfterTheLastShare) {
    make_view(history);
    open_panel();
    share_row(0);
    EXPECT_EQ(view->notice(now), "Link copied");
    const Frame first = draw();
    ASSERT_TRUE(first.wake_at);
    // The frame asks to be woken when the notice runs out, 2 s after the share.
    EXPECT_DOUBLE_EQ(*first.wake_at, now + 2.0);

    now += 1.5;
    share_row(0);
    now += 1.9;  // 3.4 s after the first share, 1.9 s after the second
    EXPECT_TRUE(shows(draw(), "Link copied"));
    now += 0.2;
    // Now 2.1 s after the second share, so the notice is gone.
    EXPECT_FALSE(view->notice(now));
    const Frame later = draw();
    EXPECT_FALSE(shows(later, "Link copied"));
    EXPECT_FALSE(later.wake_at);  // nothing left to wake for
}

TEST_F(ShareFromHistoryTest, HostThatTakesTheTextGetsNoNotice) {
    make_view(history);
    // A host that accepts the text takes the share itself: nothing reaches the clipboard and no
    // notice is drawn.
    host->share_accepts = true;
    open_panel();
    share_row(0);
    EXPECT_EQ(host->shared.size(), 1u);
    EXPECT_FALSE(view->take_clipboard_text());
    EXPECT_FALSE(shows(draw(), "Link copied"));
}

}  // namespace
}  // namespace tallyrow::history_test
