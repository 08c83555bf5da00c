// The statistics panel in the real window, headless: opened by pointer and by key, a month back,
// and a past day's daily puzzle opened from the calendar and saved.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

#include "desktop/accessible.hpp"

#include "desktop/app.hpp"
#include "desktop/fonts.hpp"
#include "desktop/game_port.hpp"
#include "game/store/documents.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"
#include "game/view/panels/menu.hpp"
#include "game/view/panels/stats_layout.hpp"

namespace tallyrow {
namespace {

// The logical window size; layout() rebuilds the game's layout at this same size, so taps land on
// the rectangles the window drew.
constexpr int W = 1000;
constexpr int H = 700;
constexpr uint64_t TODAY = 20833;            // 15 January 2027
// Forty days back leaves January, so the calendar needs exactly one step back to show this day.
constexpr uint64_t LAST_MONTH = TODAY - 40;  // 6 December 2026

// Forwards to the game and counts its draws, so that a test can wait for the next one.
class CountingPort final : public ViewPort {
  public:
    explicit CountingPort(GamePort& game) : game_(game) {}
    Frame draw(float w, float h, double now) override {
        ++draws;
        return game_.draw(w, h, now);
    }
    void press(Point p, double now) override { game_.press(p, now); }
    void move(Point p, double now) override { game_.move(p, now); }
    void release(Point p, double now) override { game_.release(p, now); }
    void cancel(double now) override { game_.cancel(now); }
    void wheel(Point p, float delta, WheelUnit unit, double now) override {
        game_.wheel(p, delta, unit, now);
    }
    std::optional<std::string> take_clipboard_text() override {
        return game_.take_clipboard_text();
    }
    KeyResult key(const KeyPress& press, double now) override { return game_.key(press, now); }
    std::vector<Node> nodes() override { return game_.nodes(); }
    void activate(std::size_t index, double now) override { game_.activate(index, now); }
    void focus_node(std::size_t index) override { game_.focus_node(index); }
    // paint() compares this count before and after an update to know that a new frame was drawn.
    int draws = 0;

  private:
    // Not owned: TearDown resets the port before the game it refers to.
    GamePort& game_;
};

// For example, Rect{10, 20, 40, 30} gives (30, 35); the centre stays inside the rectangle even
// after tap() rounds it to whole pixels.
Point centre_of(Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

class StatsWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(data_home.isValid());
        // The old value is kept so that TearDown can restore it, and the redirect comes before the
        // first default_data_dir() call below.
        saved_data_home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_home.path().toLocal8Bit());
        register_fonts_or_log();
        // Last month's daily puzzle, left unsolved.
        Entry e;
        e.puzzle = daily_puzzle(LAST_MONTH);
        e.daily = LAST_MONTH;
        // Seconds are days times 86400, so this is one minute past midnight of LAST_MONTH.
        e.started = static_cast<double>(LAST_MONTH) * 86400 + 60;
        const Entry entries[] = {e};
        // Written before the GamePort is built, so the history is already on disk when the game
        // opens its store.
        FileStore::open(default_data_dir()).save("tallyrow/history", write_history(entries));

        // One hour into TODAY; wall keeps a raw pointer before ownership moves into the GamePort,
        // so places() can read the same clock the game reads.
        auto clock = std::make_unique<ManualClock>(static_cast<double>(TODAY) * 86400 + 3600);
        wall = clock.get();
        game = std::make_unique<GamePort>(
            std::make_unique<DesktopHost>(FileStore::open(default_data_dir()), std::nullopt),
            std::move(clock));
        port = std::make_unique<CountingPort>(*game);
        // The window's own time source returns the fixture's now field, which stays 1000
        // throughout, apart from the game's clock.
        window = open_window(*port, WindowSettings{{W, H}, {0, 0}, WINDOW_MINIMUM},
                             [this] { return now; });
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A first frame is drawn before any test taps, so state and layout are in place.
        paint();
    }
    void TearDown() override {
        // Destroyed in the reverse order of creation: the window draws through the port, and the
        // port refers to the game.
        window.reset();
        port.reset();
        game.reset();
        qputenv("XDG_DATA_HOME", saved_data_home);
    }

    // Requests a repaint and blocks for up to 5000 ms until CountingPort sees a new draw, so every
    // input below is followed by a frame before state is read.
    void paint() {
        const int before = port->draws;
        window->update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return port->draws > before; }, 5000));
    }
    const GameState& state() const { return game->view().state(); }
    Layout layout() const {
        const GameState& s = state();
        // The larger of the two counts: for example, length 5 with a 7-digit puzzle gives 7.
        const uint64_t digits = std::max<uint64_t>(s.settings.length, s.puzzle.digits.size());
        return compute_layout({}, target_cells_for(s.puzzle.target), digits, W, H);
    }
    // Places of the panel's month, arrows and day cells, computed with the same wall clock the
    // game reads.
    StatsPlaces places() const { return stats_places(state(), layout(), *wall); }
    void tap(Point p) {
        // Qt test clicks take integer points; lround rounds halves away from zero, so 12.5 becomes
        // 13.
        const QPoint at{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at);
        paint();
    }
    void type(char c) {
        QTest::keyClick(window.get(), c);
        paint();
    }
    void key(Qt::Key k) {
        QTest::keyClick(window.get(), k);
        paint();
    }

    QTemporaryDir data_home;
    QByteArray saved_data_home;
    ManualClock* wall = nullptr;
    double now = 1000.0;
    std::unique_ptr<GamePort> game;
    std::unique_ptr<CountingPort> port;
    std::unique_ptr<GameWindow> window;
};

TEST_F(StatsWindowTest, OpensByPointerAndByKeyAndMovesAMonth) {
    ASSERT_EQ(state().overlay, Overlay::Menu) << "a first start opens the menu";
    // The fourth menu item opens Statistics, as the next assertion checks.
    tap(centre_of(menu_geometry(layout()).items[3]));
    ASSERT_EQ(state().overlay, Overlay::Statistics);
    // The panel opens on the month of TODAY, which is January.
    EXPECT_EQ(places().month.month, 1u);
    // The header's primary button leaves the panel and returns to the menu.
    tap(centre_of(layout().header_button(Header::Primary)));
    EXPECT_NE(state().overlay, Overlay::Statistics);
    ASSERT_EQ(state().overlay, Overlay::Menu);

    // The 't' key opens the panel from the menu.
    type('t');
    ASSERT_EQ(state().overlay, Overlay::Statistics);
    key(Qt::Key_PageUp);
    EXPECT_EQ(places().month.month, 12u);
    EXPECT_EQ(places().month.year, 2026);
    // A year back from January 2027 even without entries so old, and no further.
    for (int i = 0; i < 12; ++i) key(Qt::Key_PageUp);
    // Thirteen steps back from January 2027 would reach December 2025, yet the month stays at
    // January 2026.
    EXPECT_EQ(places().month.month, 1u);
    EXPECT_EQ(places().month.year, 2026);
    // From the limit, the next arrow still moves forward.
    tap(centre_of(places().next));
    EXPECT_EQ(places().month.month, 2u);
    key(Qt::Key_Escape);
    EXPECT_NE(state().overlay, Overlay::Statistics);
}

TEST_F(StatsWindowTest, APastDayOpensItsDailyPuzzleAndIsSaved) {
    tap(centre_of(menu_geometry(layout()).items[3]));
    // One step back shows December 2026, the month in which LAST_MONTH lies.
    tap(centre_of(places().previous));
    Rect cell;
    for (const PlacedDay& d : places().days) {
        if (d.day.day == LAST_MONTH) cell = d.cell;
    }
    ASSERT_GT(cell.w, 0);
    // Tapping a past day closes both the panel and the menu and loads that day's daily puzzle.
    tap(centre_of(cell));
    EXPECT_NE(state().overlay, Overlay::Statistics);
    EXPECT_NE(state().overlay, Overlay::Menu);
    EXPECT_TRUE(puzzles_match(state().puzzle, daily_puzzle(LAST_MONTH)));
    // A fresh store reads the file from disk, so this checks what was saved rather than only the
    // state in memory.
    const auto saved =
        read_game(FileStore::open(default_data_dir()).load("tallyrow/game").value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->daily_of, LAST_MONTH);
}

// As a screen reader reads it: the title, every figure, the chart in words, the month's arrows
// and days; a day pressed through its action opens its puzzle.
TEST_F(StatsWindowTest, ScreenReadersReadThePanelAndPressADay) {
    tap(centre_of(menu_geometry(layout()).items[3]));
    (void)window->render();
    refresh_accessibility(*window);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(root, nullptr);
    // Anywhere in the tree: the figures sit in the panel, not on the window.
    const auto find = [&](QAccessible::Role role, const std::string& name) {
        // Depth first over an explicit stack; the root itself never matches, only nodes below it.
        std::vector<QAccessibleInterface*> pending{root};
        while (!pending.empty()) {
            QAccessibleInterface* at = pending.back();
            pending.pop_back();
            if (at != root && at->role() == role &&
                at->text(QAccessible::Name).toStdString() == name) {
                return at;
            }
            for (int i = 0; i < at->childCount(); ++i) pending.push_back(at->child(i));
        }
        // Returns null when nothing matches, which EXPECT_TRUE treats as a failure.
        return static_cast<QAccessibleInterface*>(nullptr);
    };
    const auto Label = QAccessible::StaticText;
    const auto Button = QAccessible::PushButton;
    EXPECT_TRUE(find(QAccessible::Heading, "Statistics"));
    EXPECT_TRUE(find(Label, "All puzzles, Finished puzzles in the history: 1"));
    EXPECT_TRUE(find(Label, "All puzzles, Solved of those: 0%"));
    EXPECT_TRUE(find(Label, "Solve a puzzle and your times will show here."));
    EXPECT_TRUE(find(Label, "January 2027"));
    EXPECT_TRUE(find(Button, "Previous month"));
    // TODAY is Friday 15 January, so later days read as not yet, and earlier unplayed days read as
    // not played.
    EXPECT_TRUE(find(Button, "Friday 15 January: not played, today"));
    EXPECT_TRUE(find(Button, "Saturday 16 January: not yet"));

    // This is two days before TODAY, so after the press daily_of must be TODAY - 2.
    QAccessibleInterface* day = find(Button, "Wednesday 13 January: not played");
    ASSERT_NE(day, nullptr);
    ASSERT_NE(day->actionInterface(), nullptr);
    // Pressed through the accessibility action rather than a click; paint() then lets the game
    // draw the result.
    day->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    paint();
    EXPECT_NE(state().overlay, Overlay::Statistics);
    EXPECT_EQ(state().daily_of, TODAY - 2);
}

// A plain function cannot capture, so the sink records into this global, which the test clears
// before listening.
std::vector<QAccessible::Event> heard_events;
void hear_event(QAccessibleEvent* event) {
    heard_events.push_back(event->type());
}

// A month change under a screen reader: the month's days go and come as one container, not one
// change for each day, and the focus follows.
TEST_F(StatsWindowTest, AMonthChangeIsAFewChangesForAScreenReader) {
    type('t');
    ASSERT_EQ(state().overlay, Overlay::Statistics);
    // Focus moves to today's node, so the month change has a focused day to move away from.
    const std::vector<Node> nodes = game->nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name == "Friday 15 January: not played, today") game->focus_node(i);
    }
    paint();
    refresh_accessibility(*window);
    // A client that has read every object of the panel.
    std::vector<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window.get())};
    // Counts every interface reached from the window, one for each object read.
    std::size_t read = 0;
    while (!pending.empty()) {
        QAccessibleInterface* at = pending.back();
        pending.pop_back();
        ++read;
        for (int i = 0; i < at->childCount(); ++i) pending.push_back(at->child(i));
    }
    // More than 40 objects means the month's days are in the tree, since a month has at least 28.
    ASSERT_GT(read, 40u);
    heard_events.clear();
    // The sink in place before is kept and restored, so only the events from this one PageUp are
    // recorded.
    const AccessibilitySink before = set_accessibility_sink(hear_event);
    key(Qt::Key_PageUp);
    refresh_accessibility(*window);
    set_accessibility_sink(before);
    EXPECT_EQ(places().month.month, 12u);
    // All of a month's days going and coming fit within six events, and exactly one of them moves
    // the focus.
    EXPECT_LE(heard_events.size(), 6u);
    EXPECT_EQ(std::count(heard_events.begin(), heard_events.end(), QAccessible::Focus), 1);
}

}  // namespace
}  // namespace tallyrow
