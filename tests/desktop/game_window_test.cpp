// The real game in the real window, headless: a share link as the first argument, files in a
// private data directory, the wall clock and the window's monotonic clock stepped by hand, and
// every move made with synthetic pointer events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPointingDevice>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/code.hpp"
#include "desktop/app.hpp"
#include "desktop/fonts.hpp"
#include "desktop/game_port.hpp"
#include "game/store/documents.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"
#include "game/view/board.hpp"
#include "game/view/panels/history_layout.hpp"
#include "game/view/panels/menu.hpp"
#include "game/view/panels/panel_layout.hpp"
#include "tests/view/four_digits.hpp"

namespace tallyrow {
namespace {

// Drives the real game through a real window with a headless pointer, fixed window size and
// stepped clocks. GameWindowTest builds the chain the program builds: DesktopHost reads the first
// argument, GamePort owns the host, its file store and a ManualClock, WatchedPort wraps the game
// to count draws and cancels, and the window drives WatchedPort. Each helper sends synthetic input
// and then paints, so state() and the last frame reflect that input before the next assertion.
// Fixture state does not carry over between tests: the data directory is a fresh temporary one,
// and the wall and monotonic clocks start at the same values each time.
constexpr int W = 1000;
constexpr int H = 700;
constexpr uint64_t TODAY = 20833;  // the day of the wall clock below

// Forwards to the game and keeps what the window asked of it: how often it drew, and the frame.
class WatchedPort final : public ViewPort {
  public:
    explicit WatchedPort(GamePort& game) : game_(game) {}

    // Keeps a copy of every frame the window gets, so tests can read its text, animation request
    // and wake deadline after a paint.
    Frame draw(float w, float h, double now) override {
        ++draws;
        last = game_.draw(w, h, now);
        return last;
    }
    void press(Point p, double now) override { game_.press(p, now); }
    void move(Point p, double now) override { game_.move(p, now); }
    void release(Point p, double now) override { game_.release(p, now); }
    // Counted so a test can check that one pointer taken away from the window cancels the drag
    // exactly once.
    void cancel(double now) override {
        ++cancels;
        game_.cancel(now);
    }
    void wheel(Point p, float delta, WheelUnit unit, double now) override {
        game_.wheel(p, delta, unit, now);
    }
    std::optional<std::string> take_clipboard_text() override {
        return game_.take_clipboard_text();
    }
    KeyResult key(const KeyPress& press, double now) override { return game_.key(press, now); }

    // Only ever grows; paint() waits until it passes the value read before asking for an update.
    int draws = 0;
    int cancels = 0;
    Frame last;

  private:
    GamePort& game_;
};

// 1 2 3 4 = 24: three × between the digits.
Puzzle product_puzzle() {
    Puzzle p;
    p.digits = {1, 2, 3, 4};
    p.target = 24;
    p.solution = {Token::digit(1), Token::op(Op::Mul), Token::digit(2), Token::op(Op::Mul),
                  Token::digit(3), Token::op(Op::Mul), Token::digit(4)};
    p.ops = default_ops();
    return p;
}

// With nullopt no time to beat is encoded; with a value such as 90 the opened game expects
// challenge 90.
std::string link_to(const Puzzle& puzzle, std::optional<uint32_t> seconds) {
    return "https://tallyrow.example/#" + encode_code(puzzle, seconds);
}

Point centre_of(Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

QPoint pixel(Point p) {
    // Rounds to the nearest pixel rather than truncating, so a centre at 43.75 lands on 44 and
    // stays inside a block.
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

bool shows_text(const Frame& frame, std::string_view text) {
    // Matches whole text elements only; "Link copied" is not found inside a longer string.
    return std::ranges::any_of(frame.elements, [&](const Element& e) {
        const auto* t = std::get_if<TextElement>(&e);
        return t && t->text == text;
    });
}

class GameWindowTest : public testing::Test {
  protected:
    // Points XDG_DATA_HOME at the temporary directory before any store is opened, and keeps the
    // old value for TearDown to put back.
    void SetUp() override {
        ASSERT_TRUE(data_home.isValid());
        saved_data_home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data_home.path().toLocal8Bit());
        register_fonts_or_log();
    }

    void TearDown() override {
        // The window refers to the watched port and the watched port to the game, so they are
        // released in that order, each before what it uses, and all before the environment is
        // restored.
        window.reset();
        watched.reset();
        game.reset();
        qputenv("XDG_DATA_HOME", saved_data_home);
    }

    // Opens the game as the program would be started with `argument`, on the stepped clocks.
    void start(std::optional<std::string> argument) {
        std::vector<const char*> argv{"tallyrow"};
        // The c_str() pointer stays valid because `argument` lives until start() returns, after
        // first_argument has read it.
        if (argument) argv.push_back(argument->c_str());
        const auto link = DesktopHost::first_argument(static_cast<int>(argv.size()), argv.data());
        // TODAY days of 86400 seconds plus 3600 seconds puts the wall clock one hour into day
        // TODAY; wall keeps a raw pointer before ownership moves into the game.
        auto clock = std::make_unique<ManualClock>(static_cast<double>(TODAY) * 86400 + 3600);
        wall = clock.get();
        game = std::make_unique<GamePort>(
            std::make_unique<DesktopHost>(FileStore::open(default_data_dir()), link),
            std::move(clock));
        watched = std::make_unique<WatchedPort>(*game);
        // The lambda reads the fixture's `now` on every call, so tests step the window's clock
        // just by adding to it.
        window = open_window(*watched, WindowSettings{{W, H}, {0, 0}, WINDOW_MINIMUM},
                             [this] { return now; });
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_EQ(window->size(), QSize(W, H));
        paint();
    }

    // Asks for a paint and lets the event loop deliver it.
    void paint() {
        // The count is read before update() so a paint already in flight does not count; the wait
        // fails after 5000 ms with no new draw.
        const int before = watched->draws;
        window->update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return watched->draws > before; }, 5000));
    }
    // Steps the clock frame by frame until the blocks have glided to their places (well within
    // the idle time before the hint starts waving).
    void settle() {
        // At most 30 frames of 0.05 s, i.e. 1.5 s of monotonic time; it stops on the first frame
        // that asks for no further animation.
        for (int frame = 0; frame < 30; ++frame) {
            now += 0.05;
            paint();
            if (!watched->last.wants_animation_frame) return;
        }
    }

    const GameState& state() const { return game->view().state(); }
    Layout layout() const {
        const GameState& s = state();
        // Lays out room for the longer of the settings length and the puzzle, so with length 5 and
        // a four-digit puzzle five places are laid out.
        const uint64_t digits = std::max<uint64_t>(s.settings.length, s.puzzle.digits.size());
        // Recomputed on every call, so positions follow a change in digit count or target.
        return compute_layout({}, target_cells_for(s.puzzle.target), digits, W, H);
    }
    std::optional<std::string> stored(std::string_view key) const {
        return FileStore::open(default_data_dir()).load(key);
    }

    void press(Point p) { QTest::mousePress(window.get(), Qt::LeftButton, {}, pixel(p)); }
    void move(Point p) { QTest::mouseMove(window.get(), pixel(p)); }
    void release(Point p) { QTest::mouseRelease(window.get(), Qt::LeftButton, {}, pixel(p)); }
    void tap(Point p) {
        press(p);
        release(p);
        paint();
    }
    void tap_header(std::size_t index) { tap(centre_of(layout().header_buttons[index])); }

    Point block_centre(const PlacedSlot& p) const {
        const float N = layout().block;
        // PlacedSlot::at is the top-left corner; adding half the block size on both axes gives the
        // centre.
        return {p.at.x + N / 2, p.at.y + N / 2};
    }
    Point tray_centre(Op op) const {
        for (const PlacedSlot& p : block_targets(state(), layout())) {
            // Only a tray block holding this operator counts; a block of the same operator already
            // in the row is skipped.
            if (p.in_tray && p.slot.token == Token::op(op)) return block_centre(p);
        }
        // The failure is recorded but the test goes on, with the origin as the point it gets back.
        ADD_FAILURE() << "no such tray block";
        return {};
    }
    Point row_centre(std::size_t index) const {
        for (const PlacedSlot& p : block_targets(state(), layout())) {
            if (!p.in_tray && p.index == index) return block_centre(p);
        }
        ADD_FAILURE() << "no such row block";
        return {};
    }
    // Drags the tray's `op` into the gap after row block `index` and lets go there.
    void place(Op op, std::size_t index) {
        const Point from = tray_centre(op);
        // The drop point lies halfway between two neighbouring row blocks on the row's height, so
        // the block lands in that gap.
        const Point to{(row_centre(index).x + row_centre(index + 1).x) / 2, row_centre(0).y};
        press(from);
        // The midpoint move makes the pointer travel before reaching the target rather than
        // jumping straight there.
        move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        move(to);
        release(to);
        paint();
    }
    void solve() {
        // Each insertion shifts later indices by one: 1 2 3 4 becomes 1×2 3 4 after gap 0, so the
        // 2 is now index 2; after that gap the 3 is index 4.
        place(Op::Mul, 0);
        place(Op::Mul, 2);
        place(Op::Mul, 4);
        ASSERT_EQ(state().phase, Phase::Solved);
    }
    void open_from_menu(std::size_t item) {
        // Header button 3 opens the menu; when it is already open no tap is made, since tapping it
        // again might close it.
        if (state().overlay != Overlay::Menu) tap_header(3);
        ASSERT_EQ(state().overlay, Overlay::Menu);
        tap(centre_of(menu_geometry(layout()).items[item]));
    }

    // Share of the sign block's pixels that are exactly `colour`.
    double sign_share_in(const QImage& image, Color colour) const {
        const Point at = sign_position(state(), layout());
        // The block size is truncated to whole pixels: 87.5 gives 87, so 7569 pixels are checked
        // and 0.4 means more than 3027 of them.
        const int N = static_cast<int>(layout().block);
        int hits = 0;
        for (int y = 0; y < N; ++y) {
            for (int x = 0; x < N; ++x) {
                const QRgb p = image.pixel(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y);
                // Only the low 24 bits, the colour without alpha, are compared.
                if ((p & 0xffffffu) == (colour.rgb & 0xffffffu)) ++hits;
            }
        }
        return static_cast<double>(hits) / (N * N);
    }
    // What the window shows: the screen's grab of it, or the window's own rendering.
    QImage grab() {
        paint();
        // When the screen grab is not window-sized, the window's own rendering is used instead;
        // both are converted to RGB32 so images compare by pixels alone.
        QImage image = window->screen()->grabWindow(window->winId()).toImage();
        if (image.size() != QSize(W, H)) image = window->render();
        return image.convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir data_home;
    QByteArray saved_data_home;
    ManualClock* wall = nullptr;  // owned by the game
    double now = 1000.0;          // the window's monotonic clock
    std::unique_ptr<GamePort> game;
    std::unique_ptr<WatchedPort> watched;
    std::unique_ptr<GameWindow> window;
};

TEST_F(GameWindowTest, DraggingOperatorsFromTheTraySolvesTheLinkedPuzzle) {
    // A 90-second time to beat is encoded in the link and should come back as the challenge.
    start(link_to(product_puzzle(), 90));
    ASSERT_NE(state().overlay, Overlay::Menu) << "a link opens straight onto the board";
    EXPECT_EQ(puzzle_text(state().puzzle), puzzle_text(product_puzzle()));
    EXPECT_EQ(state().challenge, 90u);
    const Theme& theme = game->view().theme();
    settle();
    // Before any move the sign block is mostly drawn in the theme's ink colour.
    EXPECT_GT(sign_share_in(grab(), theme.ink), 0.4);

    place(Op::Mul, 0);
    // One operator between four digits makes a row of five.
    EXPECT_EQ(state().row.size(), 5u);
    EXPECT_EQ(state().phase, Phase::Playing);
    place(Op::Mul, 2);
    place(Op::Mul, 4);
    EXPECT_EQ(state().row_tokens(), product_puzzle().solution);
    EXPECT_EQ(state().phase, Phase::Solved);

    // The game document is saved by the move itself; no explicit save is asked for.
    const std::optional<std::string> document = stored("tallyrow/game");
    ASSERT_TRUE(document);
    const nlohmann::json saved = nlohmann::json::parse(*document);
    EXPECT_EQ(saved.at("phase"), "Solved");
    const std::optional<std::string> history = stored("tallyrow/history");
    ASSERT_TRUE(history);
    const auto entries = read_history(*history);
    ASSERT_TRUE(entries && !entries->empty());
    // The last history entry is the solve, not a skip.
    EXPECT_FALSE(entries->back().is_skipped());

    settle();
    const QImage solved = grab();
    EXPECT_GT(sign_share_in(solved, theme.solved), 0.4);
    // Once settled, no pixel of the sign block is still the ink colour.
    EXPECT_EQ(sign_share_in(solved, theme.ink), 0.0);
}

TEST_F(GameWindowTest, OperatorDraggedUpReturnsToTheTray) {
    start(link_to(product_puzzle(), std::nullopt));
    const std::vector<Slot> tray = state().tray;
    place(Op::Mul, 0);
    ASSERT_EQ(state().row.size(), 5u);
    settle();

    const Point from = row_centre(1);
    // The target is the tray's row height, straight above the block, half a block below the tray's
    // top.
    const Point up{from.x, layout().tray_y + layout().block / 2};
    press(from);
    // The press alone starts the drag, before any move.
    ASSERT_TRUE(state().drag);
    move({from.x, (from.y + up.y) / 2});
    move(up);
    release(up);
    paint();
    EXPECT_FALSE(state().drag);
    EXPECT_EQ(state().row_tokens(),
              (Row{Token::digit(1), Token::digit(2), Token::digit(3), Token::digit(4)}));
    std::vector<Token> kinds, kinds_before;
    for (const Slot& s : state().tray) kinds.push_back(s.token);
    for (const Slot& s : tray) kinds_before.push_back(s.token);
    // The tray is compared by token only, since the slots themselves may differ after the block
    // comes back.
    EXPECT_EQ(kinds, kinds_before);
    const auto saved = read_game(stored("tallyrow/game").value_or(""));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->row, state().row_tokens());
}

// The ways a held pointer is taken away from the window.
enum class TakenAway { Leave, TouchCancel, Hide };

// The fallback after the switch is reached only for a value outside the three enumerators.
const char* name_of(TakenAway way) {
    switch (way) {
        case TakenAway::Leave:
            return "Leave";
        case TakenAway::TouchCancel:
            return "TouchCancel";
        case TakenAway::Hide:
            return "Hide";
    }
    return "Unknown";
}

// Lets googletest print the parameter by name in failure messages.
void PrintTo(TakenAway way, std::ostream* os) {
    *os << name_of(way);
}

class CancelledDragTest : public GameWindowTest, public testing::WithParamInterface<TakenAway> {};

TEST_P(CancelledDragTest, RestoresTheGameAsItWasAtThePress) {
    start(link_to(product_puzzle(), std::nullopt));
    place(Op::Mul, 0);
    settle();
    // The state and saved document before the press are what the cancel must bring back.
    const GameState before = state();
    const std::optional<std::string> document = stored("tallyrow/game");

    const Point from = tray_centre(Op::Add);
    const Point to{(row_centre(2).x + row_centre(3).x) / 2, row_centre(0).y};
    press(from);
    move(to);
    ASSERT_TRUE(state().drag);
    // The mid-drag row already differs from the row before the press, so the restore below shows a
    // real change.
    ASSERT_NE(state().row, before.row);
    switch (GetParam()) {
        case TakenAway::Leave: {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(window.get(), &leave);
            break;
        }
        case TakenAway::TouchCancel: {
            // The test owns the simulated device; deleting it unregisters it.
            const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
            QTouchEvent cancel(QEvent::TouchCancel, touch.get());
            QCoreApplication::sendEvent(window.get(), &cancel);
            break;
        }
        case TakenAway::Hide:
            window->hide();
            break;
    }
    EXPECT_EQ(watched->cancels, 1);
    // The window must report no held pointer after the cancel, so the later release is not taken
    // as the end of a drag.
    EXPECT_FALSE(window->pointer_held());
    release(to);  // a late release changes nothing
    // Only the Hide case leaves the window hidden; it is shown again so paint() can get a draw.
    if (!window->isVisible()) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    paint();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(stored("tallyrow/game"), document) << "a cancelled drag saves nothing";
}

INSTANTIATE_TEST_SUITE_P(TakenAway, CancelledDragTest,
                         testing::Values(TakenAway::Leave, TakenAway::TouchCancel, TakenAway::Hide),
                         [](const testing::TestParamInfo<TakenAway>& info) {
                             // Test names end in the parameter's name, such as Leave, rather than
                             // an index.
                             return std::string(name_of(info.param));
                         });

// What the desktop runs for a link of the game's own scheme, as the share page's button makes it.
TEST_F(GameWindowTest, SchemeLinkOpensThePuzzleWithItsTimeToBeat) {
    start(std::string("tallyrow:#NDI3MT0zNX40Mg"));
    // A readable link opens onto the board instead of the menu.
    EXPECT_NE(state().overlay, Overlay::Menu);
    EXPECT_EQ(puzzle_text(state().puzzle), "4271=35");
    EXPECT_EQ(state().challenge, 42u);
    // The challenge is shown on the board in minutes and seconds.
    EXPECT_TRUE(shows_text(watched->last, "0:42"));
    const std::optional<std::string> document = stored("tallyrow/game");
    ASSERT_TRUE(document);
    EXPECT_EQ(nlohmann::json::parse(*document).at("challenge"), 42);
}

TEST_F(GameWindowTest, UnreadableLinkAndDocumentsOpenAFreshGame) {
    FileStore store = FileStore::open(default_data_dir());
    // A game document cut off mid-array and a history that does not parse are stored before the
    // first start.
    store.save("tallyrow/game", "{\"puzzle\": [1, 2");
    store.save("tallyrow/history", "\xff\xfe not a history");
    // Each of these arguments is either unreadable or not a link at all, and none may stop the
    // game from opening.
    for (const char* argument : {"https://tallyrow.example/#%%%", "", "#", "--"}) {
        SCOPED_TRACE(argument);
        start(std::string(argument));
        EXPECT_EQ(state().overlay, Overlay::Menu)
            << "no link was read, so the menu greets the player";
        EXPECT_FALSE(state().challenge);
        EXPECT_GE(state().puzzle.digits.size(), 2u);
        EXPECT_FALSE(watched->last.elements.empty());
        // The menu's main button must lead to a playable board.
        tap(centre_of(menu_geometry(layout()).main));
        EXPECT_NE(state().overlay, Overlay::Menu);
        // Released in the same order as TearDown, so the next start begins with no window or game
        // left over.
        window.reset();
        watched.reset();
        game.reset();
    }
}

TEST_F(GameWindowTest, HeaderButtonsStandWhereTheLayoutPutsThem) {
    start(link_to(product_puzzle(), std::nullopt));
    const Layout lay = layout();
    // At 1000 by 700 with four digits a block is 87.5 units wide.
    EXPECT_FLOAT_EQ(lay.block, 87.5f);
    // Buttons are spaced 72.8 apart, 56 wide plus a 16.8 gap; the menu button, index 3, starts at
    // 703.2.
    const float xs[] = {921.6f, 848.8f, 776.0f, 703.2f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(lay.header_buttons[i].x, xs[i], 1e-3) << i;
        EXPECT_NEAR(lay.header_buttons[i].y, 22.4f, 1e-3) << i;
        EXPECT_NEAR(lay.header_buttons[i].w, 56.0f, 1e-3) << i;
    }
    // x 700 is 3.2 left of the menu button's edge.
    tap({700, 50});  // just left of the menu button
    EXPECT_NE(state().overlay, Overlay::Menu);
    // x 705 and y 25 are inside the menu button, which starts at 703.2 across and 22.4 down.
    tap({705, 25});  // just inside it
    EXPECT_EQ(state().overlay, Overlay::Menu);
}

TEST_F(GameWindowTest, EveryPanelOpensFromTheMenu) {
    start(std::nullopt);
    ASSERT_EQ(state().overlay, Overlay::Menu) << "a first start opens the menu";

    // Header button 0 closes each panel; items 0, 1 and 2 open help, settings and history.
    open_from_menu(0);
    EXPECT_EQ(state().overlay, Overlay::Help);
    tap_header(0);
    EXPECT_NE(state().overlay, Overlay::Help);

    open_from_menu(1);
    EXPECT_EQ(state().overlay, Overlay::Settings);
    // Settings keep a snapshot while open, and it is gone once another panel opens.
    EXPECT_TRUE(state().settings_snapshot);
    tap_header(0);
    EXPECT_NE(state().overlay, Overlay::Settings);

    open_from_menu(2);
    EXPECT_EQ(state().overlay, Overlay::History);
    EXPECT_FALSE(state().settings_snapshot);
    tap_header(0);
    EXPECT_NE(state().overlay, Overlay::History);
    // Closing the history returns to the menu rather than to the board.
    EXPECT_EQ(state().overlay, Overlay::Menu);

    tap(centre_of(menu_geometry(layout()).main));
    EXPECT_NE(state().overlay, Overlay::Menu);
}

TEST_F(GameWindowTest, MoreDigitsInTheSettingsGiveALongerPuzzleOnClosing) {
    start(link_to(product_puzzle(), std::nullopt));
    open_from_menu(1);
    ASSERT_TRUE(state().settings_snapshot);
    settle();
    const Layout lay = layout();
    Rect increase = settings_place_rect(settings_grid(lay), lay, SETTINGS_ROW_LENGTH, 2);
    // The settings panel shares the history's scroll offset, so the rect is moved up by it to
    // match what is drawn.
    increase.y -= state().history_scroll;
    tap(centre_of(increase));
    EXPECT_EQ(state().settings.length, 5u);
    // The new length applies only after the panel closes; until then the puzzle keeps four digits.
    EXPECT_EQ(state().puzzle.digits.size(), 4u);
    tap_header(0);
    EXPECT_FALSE(state().settings_snapshot);
    EXPECT_EQ(state().puzzle.digits.size(), 5u);
    const auto saved = read_game(stored("tallyrow/game").value_or(""));
    ASSERT_TRUE(saved);
    // The saved document holds the longer puzzle too.
    EXPECT_EQ(saved->puzzle.digits.size(), 5u);
}

TEST_F(GameWindowTest, ASkippedPuzzleReopensFromTheHistory) {
    start(link_to(product_puzzle(), std::nullopt));
    // Thirty seconds pass on the wall clock before the skip.
    wall->advance(30);
    // On the board, header button 0 skips the puzzle.
    tap_header(0);  // skip
    ASSERT_EQ(state().history.size(), 1u);
    ASSERT_TRUE(state().history[0].is_skipped());
    // A skip also moves on to another puzzle.
    EXPECT_NE(puzzle_text(state().puzzle), puzzle_text(product_puzzle()));

    open_from_menu(2);
    ASSERT_EQ(state().overlay, Overlay::History);
    settle();
    const HistoryList list = history_list(state(), layout(), history_geometry(layout()), *wall);
    const auto row =
        std::ranges::find(list.visible, HistoryItem::entry_row(0), &PlacedHistoryItem::item);
    ASSERT_NE(row, list.visible.end());
    // The tap lands 40 units into the row at its middle height.
    tap({row->rect.x + 40, row->rect.y + row->rect.h / 2});
    EXPECT_NE(state().overlay, Overlay::History);
    EXPECT_EQ(puzzle_text(state().puzzle), puzzle_text(product_puzzle()));
    EXPECT_EQ(state().phase, Phase::Playing);
}

// A drag that starts on the skipped row, as a scroll on a touch screen would, reopens nothing.
TEST_F(GameWindowTest, ADragStartingOnASkippedRowReopensNothing) {
    start(link_to(product_puzzle(), std::nullopt));
    wall->advance(30);
    tap_header(0);  // skip
    ASSERT_EQ(state().history.size(), 1u);
    const std::string current = puzzle_text(state().puzzle);
    // Stats are kept to check the gesture neither reopened the puzzle nor changed any score.
    const Stats stats = state().stats;
    open_from_menu(2);
    ASSERT_EQ(state().overlay, Overlay::History);
    settle();
    const HistoryList list = history_list(state(), layout(), history_geometry(layout()), *wall);
    const auto row =
        std::ranges::find(list.visible, HistoryItem::entry_row(0), &PlacedHistoryItem::item);
    ASSERT_NE(row, list.visible.end());
    const Point from{row->rect.x + 40, row->rect.y + row->rect.h / 2};
    press(from);
    // The press alone must not reopen the entry.
    EXPECT_EQ(state().overlay, Overlay::History);
    // Moves of 30 and then 80 units upward make the press a scroll, not a tap.
    move({from.x, from.y - 30});
    move({from.x, from.y - 80});
    release({from.x, from.y - 80});
    paint();
    EXPECT_EQ(state().overlay, Overlay::History);
    EXPECT_EQ(puzzle_text(state().puzzle), current);
    EXPECT_EQ(state().history.size(), 1u);
    EXPECT_EQ(state().stats, stats);
}

TEST_F(GameWindowTest, ShareCopiesALinkToTheSamePuzzleAndTime) {
    start(link_to(product_puzzle(), std::nullopt));
    QGuiApplication::clipboard()->clear();
    // 75.2 seconds of play is encoded as 75 whole seconds in the copied link.
    wall->advance(75.2);
    solve();
    settle();

    // Header button 2 is share once the puzzle is solved.
    tap_header(2);  // share
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    ASSERT_FALSE(copied.empty());
    const std::optional<DecodedCode> decoded = decode_code(copied);
    ASSERT_TRUE(decoded) << copied;
    EXPECT_EQ(puzzle_text(decoded->puzzle), puzzle_text(product_puzzle()));
    EXPECT_EQ(decoded->seconds, 75u);

    EXPECT_TRUE(shows_text(watched->last, "Link copied"));
    ASSERT_TRUE(watched->last.wake_at);
    EXPECT_TRUE(window->wake_pending());
    // The notice asks for a wake-up 2000 ms ahead.
    EXPECT_EQ(window->wake_interval_ms(), 2000);
    // At 1.9 s the notice is still shown.
    now += 1.9;
    paint();
    EXPECT_TRUE(shows_text(watched->last, "Link copied"));
    // At 2.1 s, past the 2-second wake-up, the notice is gone and no wake-up is left.
    now += 0.2;
    paint();
    EXPECT_FALSE(shows_text(watched->last, "Link copied"));
    EXPECT_FALSE(window->wake_pending());
}

TEST_F(GameWindowTest, ClearingTheHistoryKeepsThisWeeksDailies) {
    // Builds a solved entry whose solution joins its digits with +, such as 9+1+1+1 = 12, started
    // three days before TODAY.
    auto entry = [](std::vector<uint8_t> digits, int64_t target, std::optional<uint64_t> daily) {
        Entry e;
        e.puzzle.digits = std::move(digits);
        e.puzzle.target = target;
        e.puzzle.ops = default_ops();
        for (std::size_t i = 0; i < e.puzzle.digits.size(); ++i) {
            if (i > 0) e.puzzle.solution.push_back(Token::op(Op::Add));
            e.puzzle.solution.push_back(Token::digit(e.puzzle.digits[i]));
        }
        e.solved = e.puzzle.solution;
        e.streak = 1;
        e.started = static_cast<double>(TODAY - 3) * 86400;
        e.daily = daily;
        return e;
    };
    // Dailies from 7 and 6 days back, plus a plain puzzle with no daily day.
    const Entry old_daily = entry({9, 1, 1, 1}, 12, TODAY - 7);
    const Entry week_daily = entry({9, 2, 1, 1}, 13, TODAY - 6);
    const Entry plain = entry({5, 2, 1, 1}, 9, std::nullopt);
    FileStore::open(default_data_dir())
        .save("tallyrow/history", write_history(std::vector<Entry>{old_daily, week_daily, plain}));

    start(link_to(product_puzzle(), std::nullopt));
    ASSERT_EQ(state().history.size(), 3u);
    open_from_menu(2);
    ASSERT_EQ(state().overlay, Overlay::History);
    // In the history, header button 1 asks to clear it.
    tap_header(1);
    ASSERT_EQ(state().overlay, Overlay::ClearDialog);
    EXPECT_TRUE(shows_text(watched->last, "Clear your history?"));
    tap(centre_of(clear_dialog_geometry(layout()).clear));
    EXPECT_NE(state().overlay, Overlay::ClearDialog);
    // Only the daily from six days back survives the clear; the older daily and the plain entry
    // are both removed.
    EXPECT_EQ(state().history, std::vector<Entry>{week_daily});
    const auto saved = read_history(stored("tallyrow/history").value_or(""));
    ASSERT_TRUE(saved);
    // What is on disk matches what is held in memory after the clear.
    EXPECT_EQ(*saved, std::vector<Entry>{week_daily});
}

TEST_F(GameWindowTest, IdleWindowWakesOnlyForItsDeadlines) {
    start(link_to(product_puzzle(), std::nullopt));
    settle();
    // Playing: the only deadline is the hint's, and the wake-up is set for exactly that.
    EXPECT_FALSE(watched->last.wants_animation_frame);
    EXPECT_FALSE(window->animation_pending());
    ASSERT_TRUE(watched->last.wake_at);
    ASSERT_TRUE(window->wake_pending());
    // The interval is rounded up to whole milliseconds, so a deadline 3.0001 s away gives 3001 ms
    // and never fires early.
    EXPECT_EQ(window->wake_interval_ms(),
              static_cast<int>(std::ceil((*watched->last.wake_at - now) * 1000)));
    int draws = watched->draws;
    // With nothing due, processing events draws nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(watched->draws, draws) << "nothing is due, so nothing is drawn";

    // A drag animates; once it has settled the window goes quiet again.
    place(Op::Mul, 0);
    // The next frame must still be moving the placed block.
    now += 0.05;
    paint();
    EXPECT_TRUE(watched->last.wants_animation_frame) << "the blocks glide";
    EXPECT_TRUE(window->animation_pending());
    settle();
    EXPECT_FALSE(window->animation_pending());

    // Solved and settled: nothing to animate and nothing to wake for.
    place(Op::Mul, 2);
    place(Op::Mul, 4);
    ASSERT_EQ(state().phase, Phase::Solved);
    settle();
    EXPECT_FALSE(watched->last.wants_animation_frame);
    // Once solved, the frame sets no deadline and the window waits for nothing.
    EXPECT_FALSE(watched->last.wake_at);
    EXPECT_FALSE(window->animation_pending());
    EXPECT_FALSE(window->wake_pending());
    draws = watched->draws;
    QCoreApplication::processEvents();
    EXPECT_EQ(watched->draws, draws);
}

// ---- Keys: the same game, played without the pointer ----

class GameWindowKeysTest : public GameWindowTest {
  protected:
    // Paints after each key so the state and last frame reflect it before the next step.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window.get(), k, modifiers);
        paint();
    }
    void type(char c) {
        QTest::keyClick(window.get(), c);
        paint();
    }
    std::string focused_name() const {
        const std::optional<std::size_t> at = game->view().focus();
        // Empty when nothing has focus, so tab_to and the name checks simply fail.
        return at ? game->view().nodes().at(*at).name : std::string();
    }
    void tab_to(std::string_view name) {
        // Gives up after 40 tabs and then fails on the name check.
        for (int i = 0; i < 40 && focused_name() != name; ++i) key(Qt::Key_Tab);
        ASSERT_EQ(focused_name(), name);
    }
    std::optional<Row> stored_row() const {
        const std::optional<std::string> document = stored("tallyrow/game");
        // Both a missing document and one that does not parse give nullopt.
        if (!document) return std::nullopt;
        const std::optional<SavedGame> game = read_game(*document);
        if (!game) return std::nullopt;
        return game->row;
    }
};

TEST_F(GameWindowKeysTest, SolvesTheLinkedPuzzleByKeysAlone) {
    start(link_to(four_digits(), std::nullopt));
    // Two Right presses move the caret along the row before the operators are typed.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    type('-');
    key(Qt::Key_Right);
    type('*');
    EXPECT_EQ(state().row_tokens(), four_digits().solution);
    EXPECT_EQ(state().phase, Phase::Solved);
    const std::optional<std::string> history = stored("tallyrow/history");
    ASSERT_TRUE(history);
    const auto entries = read_history(*history);
    ASSERT_TRUE(entries && !entries->empty());
    EXPECT_FALSE(entries->back().is_skipped());

    // Enter on the solved board moves on.
    key(Qt::Key_Return);
    EXPECT_EQ(state().phase, Phase::Playing);
    EXPECT_NE(puzzle_text(state().puzzle), puzzle_text(four_digits()));
}

TEST_F(GameWindowKeysTest, TakeOutUndoRedoAndReorderAreSaved) {
    start(link_to(four_digits(), std::nullopt));
    const Row digits = state().row_tokens();
    key(Qt::Key_Right);
    type('+');
    ASSERT_EQ(state().row.size(), 5u);
    // Backspace takes the operator back out of the row.
    key(Qt::Key_Backspace);
    EXPECT_EQ(state().row_tokens(), digits);
    EXPECT_EQ(stored_row(), digits);

    // Ctrl+Z puts the operator back at index 1, and the restored row is saved.
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(state().row.size(), 5u);
    EXPECT_EQ(state().row_tokens()[1], Token::op(Op::Add));
    EXPECT_EQ(stored_row(), state().row_tokens());
    // Ctrl+Shift+Z redoes the take-out; Ctrl+Y then finds nothing more to redo.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state().row_tokens(), digits);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(state().row_tokens(), digits) << "nothing left to redo";

    // Home takes the focus to the first block; each Shift+Right carries it one place along, and
    // Shift+Left one place back.
    key(Qt::Key_Home);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    const Row moved{Token::digit(2), Token::digit(7), Token::digit(4), Token::digit(1)};
    EXPECT_EQ(state().row_tokens(), moved);
    EXPECT_EQ(stored_row(), moved);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(state().row_tokens(),
              (Row{Token::digit(2), Token::digit(4), Token::digit(7), Token::digit(1)}));
}

TEST_F(GameWindowKeysTest, ASkippedEntryReopensAndASettingChangesByKeys) {
    start(link_to(four_digits(), std::nullopt));
    // Ctrl+N skips and records a skipped entry; a plain 'h' opens the history.
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(state().history.size(), 1u);
    ASSERT_TRUE(state().history.back().is_skipped());
    type('h');
    ASSERT_EQ(state().overlay, Overlay::History);
    // Today's line comes first; the entry is further down the list.
    for (int i = 0; i < 5 && focused_name() != "4 2 7 1 equals 35, skipped, Retry"; ++i) {
        key(Qt::Key_Down);
    }
    ASSERT_EQ(focused_name(), "4 2 7 1 equals 35, skipped, Retry");
    key(Qt::Key_Enter);
    EXPECT_NE(state().overlay, Overlay::History);
    EXPECT_EQ(puzzle_text(state().puzzle), puzzle_text(four_digits()));

    key(Qt::Key_Escape);  // the menu
    ASSERT_EQ(state().overlay, Overlay::Menu);
    // Tab moves to Settings in the menu and Space opens it.
    tab_to("Settings");
    key(Qt::Key_Space);
    ASSERT_TRUE(state().settings_snapshot);
    key(Qt::Key_Down);
    key(Qt::Key_Down);  // into the digits that can come up
    // Up to nine Left presses, stopping on the digit 2.
    for (int i = 0; i < 9 && focused_name() != "2"; ++i) key(Qt::Key_Left);
    ASSERT_EQ(focused_name(), "2");
    key(Qt::Key_Return);  // the digit 2 no longer comes up
    const std::vector<uint8_t> numbers = state().settings.numbers;
    EXPECT_EQ(std::ranges::count(numbers, 2), 0);
    key(Qt::Key_Escape);
    EXPECT_NE(state().overlay, Overlay::Settings);
    const std::optional<std::string> document = stored("tallyrow/game");
    ASSERT_TRUE(document);
    const std::optional<SavedGame> saved = read_game(*document);
    ASSERT_TRUE(saved);
    // The changed digits are saved once the panel closes.
    EXPECT_EQ(saved->settings.numbers, numbers);
}

TEST_F(GameWindowKeysTest, EscapeLeavesMenuPanelAndDialog) {
    start(link_to(four_digits(), std::nullopt));
    // Skipping first gives the history an entry, so Clear history is there to tab to.
    key(Qt::Key_N, Qt::ControlModifier);
    key(Qt::Key_Escape);
    ASSERT_EQ(state().overlay, Overlay::Menu);
    type('h');
    ASSERT_EQ(state().overlay, Overlay::History);
    tab_to("Clear history");
    key(Qt::Key_Return);
    ASSERT_EQ(state().overlay, Overlay::ClearDialog);
    // Escape on the dialog leaves the history as it was.
    key(Qt::Key_Escape);
    EXPECT_NE(state().overlay, Overlay::ClearDialog);
    EXPECT_EQ(state().history.size(), 1u);
    // Each Escape goes back one level: dialog, then history, then menu, then the board.
    key(Qt::Key_Escape);
    EXPECT_NE(state().overlay, Overlay::History);
    EXPECT_EQ(state().overlay, Overlay::Menu);
    key(Qt::Key_Escape);
    EXPECT_NE(state().overlay, Overlay::Menu);
    // F1 opens help from the board.
    key(Qt::Key_F1);
    EXPECT_EQ(state().overlay, Overlay::Help);
    key(Qt::Key_Escape);
    EXPECT_NE(state().overlay, Overlay::Help);
}

TEST_F(GameWindowKeysTest, OnlyControlNSkipsAndTheSolvingKeyTakesTheFocusToTheRow) {
    start(link_to(four_digits(), std::nullopt));
    const std::optional<std::string> history = stored("tallyrow/history");
    // A plain 'n' skips nothing and writes no history.
    type('n');
    EXPECT_EQ(puzzle_text(state().puzzle), puzzle_text(four_digits()));
    EXPECT_TRUE(state().history.empty());
    // The history document is unchanged on disk too, including when it was never written.
    EXPECT_EQ(stored("tallyrow/history"), history);

    // Operators typed with a header button focused go to the caret and take the focus along, so
    // Enter on the solved board moves on rather than opening the history.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    // Tab moves the focus to the History header button before the operators are typed.
    tab_to("History");
    type('-');
    key(Qt::Key_Right);
    type('*');
    ASSERT_EQ(state().phase, Phase::Solved);
    // Enter moves on instead of pressing History, because typing took the focus to the row.
    key(Qt::Key_Return);
    EXPECT_NE(state().overlay, Overlay::History);
    EXPECT_EQ(state().phase, Phase::Playing);

    const std::string next = puzzle_text(state().puzzle);
    // Ctrl+N on a new puzzle skips it, making a second entry.
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(puzzle_text(state().puzzle), next);
    ASSERT_EQ(state().history.size(), 2u);
    EXPECT_TRUE(state().history.back().is_skipped());
}

TEST_F(GameWindowKeysTest, TheClearDialogKeepsTabOnItsButtons) {
    start(link_to(four_digits(), std::nullopt));
    key(Qt::Key_N, Qt::ControlModifier);
    type('h');
    tab_to("Clear history");
    key(Qt::Key_Return);
    ASSERT_EQ(state().overlay, Overlay::ClearDialog);
    // Six tabs must keep the focus on the dialog's two buttons, never on what lies behind.
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        const std::string name = focused_name();
        EXPECT_TRUE(name == "Cancel" || name == "Clear") << name;
    }
    key(Qt::Key_Escape);
    // Escape closes the dialog without clearing anything.
    EXPECT_EQ(state().history.size(), 1u);
}

TEST_F(GameWindowKeysTest, ControlQuestionMarkShowsTheShortcutsAndEscapeClosesThem) {
    start(link_to(product_puzzle(), std::nullopt));
    settle();
    const QImage board = grab();
    // Question mark comes with Shift on the keyboard, so Ctrl+Shift is sent.
    key(Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(game->view().shortcuts_shown());
    // The shortcuts take the focus to their Close button.
    EXPECT_EQ(focused_name(), "Close");
    EXPECT_NE(grab(), board);
    key(Qt::Key_Escape);
    EXPECT_FALSE(game->view().shortcuts_shown());
    // A press at the left edge, halfway down, hides the focus ring, so the image can match the
    // board again.
    tap({5, static_cast<float>(H) / 2});  // the focus ring steps aside
    EXPECT_EQ(grab(), board);
}

TEST_F(GameWindowKeysTest, APressAfterKeysHidesTheFocusAndPointerPlayIsUnchanged) {
    start(link_to(product_puzzle(), std::nullopt));
    settle();
    const QImage before = grab();
    key(Qt::Key_Tab);
    EXPECT_TRUE(game->view().focus_shown());
    // Tab alone shows the focus ring.
    EXPECT_NE(grab(), before) << "the focus ring is drawn";
    tap({5, static_cast<float>(H) / 2});
    EXPECT_FALSE(game->view().focus_shown());
    EXPECT_EQ(grab(), before);
    // The press that hid the focus leaves pointer play working as before.
    solve();
}

TEST_F(GameWindowKeysTest, ControlQQuitsWithStatusZero) {
    start(link_to(product_puzzle(), std::nullopt));
    // The key is queued to run inside exec(); without the timer exec() would block with nothing to
    // end it.
    QTimer::singleShot(0, window.get(),
                       [&] { QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); });
    // exec() returns when Ctrl+Q quits, with a status of 0.
    EXPECT_EQ(QGuiApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(GameWindowKeysTest, ControlWClosesTheWindow) {
    start(link_to(product_puzzle(), std::nullopt));
    // Ctrl+W hides the window without any event loop running.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tallyrow
