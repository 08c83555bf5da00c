// The window at home on the desktop: remembered between runs, quiet while hidden, in the
// desktop's colours unless the player chose a theme.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "desktop/app.hpp"
#include "desktop/game_port.hpp"
#include "desktop/geometry.hpp"
#include "desktop/window.hpp"
#include "game/state/clock.hpp"
#include "game/store/filestore.hpp"
#include "game/store/host.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;

// Each kept memory must write exactly one line, which then reads back equal. A bare size with no
// state word reads as Normal. Zero, negative or zero-led numbers, extra spaces, an unknown state,
// an exponent, a second line and an oversized width all read as nothing, so only the exact form
// the writer makes is accepted.
TEST(WindowMemoryText, ReadsOnlyWhatTheGameWrites) {
    using State = WindowMemory::State;
    const WindowMemory kept[] = {{QSize(430, 860), State::Normal},
                                 {QSize(1280, 800), State::Maximised},
                                 {QSize(600, 900), State::FullScreen}};
    for (const WindowMemory& memory : kept) {
        const std::string line = write_window_memory(memory);
        // The first newline is the last character, so the written text is a single line ending in
        // one newline.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        EXPECT_EQ(read_window_memory(line), memory) << line;
    }
    EXPECT_EQ(write_window_memory(kept[1]), "1280x800 maximised\n");
    EXPECT_EQ(read_window_memory("500x700"), (WindowMemory{QSize(500, 700), State::Normal}));
    for (const char* damaged :
         {"", "\n", "500", "500x", "x700", "0x700", "500x0", "-5x700", "500x700 minimised",
          "500x700  maximised", "500 x 700", "0500x700", "500x700\n\n", "1000000x700",
          "500x700 maximised\n600x800", "{\"width\":500}", "500x7e2"}) {
        EXPECT_FALSE(read_window_memory(damaged)) << damaged;
    }
}

// With no memory the size is WINDOW_SIZE, cut down to the screen's available area.
TEST(WindowMemorySettings, AreClampedToTheScreenAndCentred) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    EXPECT_EQ(window_settings(screen).size, WINDOW_SIZE.boundedTo(area.size()));

    // A remembered size larger than the area is clamped to it. The centring offset is then zero,
    // so the window sits at the area's top-left.
    const WindowMemory huge{QSize(99999, 99999), WindowMemory::State::Maximised};
    const WindowSettings settings = window_settings(screen, huge);
    EXPECT_EQ(settings.size, area.size());
    EXPECT_EQ(settings.position, area.topLeft());
    EXPECT_EQ(settings.states, Qt::WindowMaximized);

    const WindowMemory small{QSize(400, 500), WindowMemory::State::FullScreen};
    const WindowSettings centred = window_settings(screen, small);
    EXPECT_EQ(centred.size, QSize(400, 500));
    // The window is centred in the area: for a 1920x1040 area at (0, 0), a 400x500 window goes to
    // (760, 270).
    EXPECT_EQ(centred.position,
              area.topLeft() + QPoint((area.width() - 400) / 2, (area.height() - 500) / 2));
    EXPECT_EQ(centred.states, Qt::WindowFullScreen);
}

// A view that ignores all input and hands back the same frame on every draw, counting the draws so
// a test can tell whether the window drew at all.
class QuietView final : public ViewPort {
  public:
    Frame draw(float, float, double) override {
        ++draws;
        return frame;
    }
    void press(Point, double) override {}
    void move(Point, double) override {}
    void release(Point, double) override {}
    void cancel(double) override {}
    void wheel(Point, float, WheelUnit, double) override {}
    std::optional<std::string> take_clipboard_text() override { return std::nullopt; }

    // Tests set its animation and wake requests to see how the window answers them.
    Frame frame;
    int draws = 0;
};

class TempDataDir : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart. The first removal clears whatever
        // an earlier run with the same id left.
        dir = fs::temp_directory_path() / ("tallyrow-home-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The raw text stored under WINDOW_KEY, or nullopt while the keeper has written nothing.
    std::optional<std::string> window_file() const { return FileStore::open(dir).load(WINDOW_KEY); }

    fs::path dir;
};

using WindowKeeperTest = TempDataDir;

TEST_F(WindowKeeperTest, KeepsTheOrdinarySizeAndTheStateWhenTheWindowCloses) {
    QuietView view;
    const WindowSettings settings{{360, 600}, {0, 0}, WINDOW_MINIMUM};
    auto window = open_window(view, settings);
    ASSERT_NE(window, nullptr);
    WindowKeeper keeper(*window, dir, settings.size);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_FALSE(window_file()) << "nothing is written before the window closes";

    window->resize(500, 700);
    // Resizing reaches the keeper through window events, so the check waits for it rather than
    // reading at once.
    QTRY_COMPARE(keeper.memory().size, QSize(500, 700));
    window->showMaximized();
    QTRY_VERIFY(window->windowStates() & Qt::WindowMaximized);
    window->close();
    // The file keeps the ordinary 500x700 size, not the maximised one, with the state as a word
    // after it.
    EXPECT_EQ(window_file(), "500x700 maximised\n");
    EXPECT_EQ(load_window_memory(dir),
              (WindowMemory{QSize(500, 700), WindowMemory::State::Maximised}));

    // Opened again as it was left, and closed as an ordinary window.
    const WindowSettings again =
        window_settings(QGuiApplication::primaryScreen(), load_window_memory(dir));
    auto reopened = open_window(view, again);
    ASSERT_NE(reopened, nullptr);
    WindowKeeper keeper2(*reopened, dir, again.size);
    // Settings built from the memory open the window already maximised, with no wait needed.
    EXPECT_TRUE(reopened->windowStates() & Qt::WindowMaximized);
    reopened->showNormal();
    QTRY_COMPARE(keeper2.memory(), (WindowMemory{QSize(500, 700), WindowMemory::State::Normal}));
    reopened->close();
    // A Normal state is written as the size alone.
    EXPECT_EQ(window_file(), "500x700\n");
}

// An unknown state word makes the whole stored line unreadable. With no screen to clamp to, the
// default size then comes back unchanged.
TEST_F(WindowKeeperTest, DamagedFileGivesTheDefault) {
    FileStore::open(dir).save(WINDOW_KEY, "500x700 sideways");
    EXPECT_FALSE(load_window_memory(dir));
    EXPECT_EQ(window_settings(nullptr, load_window_memory(dir)).size, WINDOW_SIZE);
}

TEST(HiddenWindow, NeitherAnimatesNorWakes) {
    QuietView view;
    // The frame asks for another animation frame and a wake a minute ahead, so an exposed window
    // has both pending.
    view.frame.wants_animation_frame = true;
    view.frame.wake_at = monotonic_seconds() + 60;
    auto window = open_window(view, WindowSettings{{300, 500}, {0, 0}, WINDOW_MINIMUM});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(view.draws > 0 && window->animation_pending() && window->wake_pending());

    window->hide();
    QTRY_VERIFY(!window->isExposed());
    EXPECT_FALSE(window->animation_pending());
    EXPECT_FALSE(window->wake_pending());
    const int draws = view.draws;
    // Any queued draw gets its chance to run here. The unchanged count shows that a hidden window
    // schedules none.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.draws, draws);

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Showing the window again draws it, and the frame's requests become pending once more.
    QTRY_VERIFY(view.draws > draws && window->animation_pending() && window->wake_pending());
}

// The theme document, when given, is stored under "tallyrow/theme" before the port reads its host.
// The clock is fixed so draws do not depend on the real time.
std::unique_ptr<GamePort> port_with_theme(std::optional<std::string> theme) {
    auto host = std::make_unique<MemoryHost>();
    if (theme) host->documents["tallyrow/theme"] = *theme;
    return std::make_unique<GamePort>(std::move(host), std::make_unique<ManualClock>(1.8e9));
}

TEST(DesktopStyle, DarkSchemeChangesThePaletteUnlessAThemeWasChosen) {
    struct Case {
        std::optional<std::string> document;
        const char* light;
        const char* dark;
    };
    // No document, or "sepia", follows the desktop: autumn when light, dark when dark. "white" and
    // "autumn" stay whatever the desktop does.
    for (const Case& c : {Case{std::nullopt, "autumn", "dark"}, Case{"sepia", "autumn", "dark"},
                          Case{"white", "white", "white"}, Case{"autumn", "autumn", "autumn"}}) {
        const auto port = port_with_theme(c.document);
        port->set_desktop_style(DesktopStyle{});
        EXPECT_EQ(port->view().theme().name, c.light) << c.document.value_or("(none)");
        // DesktopStyle{true, false} is the dark scheme in these tests. A default style and {false,
        // false} are light.
        port->set_desktop_style(DesktopStyle{true, false});
        EXPECT_EQ(port->view().theme().name, c.dark) << c.document.value_or("(none)");
        // The drawn frame's background is the current theme's window colour, so the switch reaches
        // what is painted, not only the view.
        EXPECT_EQ(port->draw(430, 860, 1).background.rgb, port->view().theme().window.rgb);
        port->set_desktop_style(DesktopStyle{false, false});
        EXPECT_EQ(port->view().theme().name, c.light) << c.document.value_or("(none)");
    }
}

// Presses the first control the list names so, as a screen reader presses it.
void press_named(GamePort& port, const std::string& name, double now) {
    // Drawing first lays out the current screen, so the node list and the indices that activate
    // takes match it.
    port.draw(430, 860, now);
    const std::vector<Node> list = port.nodes();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name && list[i].tap) {
            port.activate(i, now);
            return;
        }
    }
    // ADD_FAILURE lets the test go on and report its later checks too.
    ADD_FAILURE() << "no control named " << name;
}

TEST(DesktopStyle, TheColoursRowHandsThePaletteBackToTheDesktopAndTakesItAgain) {
    const auto port = port_with_theme("white");
    // The chosen "white" holds against the dark desktop, but the port still keeps the desktop's
    // style.
    port->set_desktop_style(DesktopStyle{true, false});
    ASSERT_EQ(port->view().theme().name, "white");
    press_named(*port, "Settings", 1);
    // Returning the palette to the desktop applies the style kept from the earlier
    // set_desktop_style call at once, without waiting for a new one.
    press_named(*port, "Like the desktop", 2);
    EXPECT_EQ(port->view().theme().name, "dark") << "the desktop's latest scheme, at once";
    port->set_desktop_style(DesktopStyle{false, false});
    EXPECT_EQ(port->view().theme().name, "autumn") << "and followed from then on";

    // Picking Dark in the colours row takes the palette back from the desktop, so later desktop
    // changes no longer move it.
    press_named(*port, "Dark", 3);
    port->set_desktop_style(DesktopStyle{false, false});
    EXPECT_EQ(port->view().theme().name, "dark") << "a chosen palette stays";
    EXPECT_EQ(port->draw(430, 860, 4).background.rgb, port->view().theme().window.rgb);
}

}  // namespace
}  // namespace tallyrow
