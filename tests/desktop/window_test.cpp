/*
 * Drives the desktop window with a recording view to check its title, minimum size and painting of
 * the view's frame, and that presses, moves, releases, cancels and wheel turns reach the view in
 * logical pixels. It also checks that the window draws only when asked, while a frame wants
 * animation, or at a frame's deadline, and how clipboard text and closing behave. RecordingView
 * returns whatever Frame a test stores in it and logs each input as a string, so each test
 * compares that log or the draw count with what it expects. WindowTest opens a 300 by 500 window
 * and waits for it to be exposed.
 */
#include "desktop/window.hpp"

#include <gtest/gtest.h>

#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QPointingDevice>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "desktop/app.hpp"
#include "game/view/shapes.hpp"

namespace tallyrow {
namespace {

// A view that records what the window tells it and draws whatever frame it is given.
class RecordingView final : public ViewPort {
  public:
    // Returns the frame last stored, so a test changes what the window paints by editing frame
    // before the next draw.
    Frame draw(float w, float h, double now) override {
        ++draws;
        size = {w, h};
        last_now = now;
        return frame;
    }
    // Each input is logged as text, so a whole sequence is checked with a single vector
    // comparison.
    void press(Point p, double) override { events.push_back("press " + at(p)); }
    void move(Point p, double) override { events.push_back("move " + at(p)); }
    void release(Point p, double) override { events.push_back("release " + at(p)); }
    void cancel(double) override { events.push_back("cancel"); }
    void wheel(Point p, float delta, WheelUnit unit, double) override {
        // The delta is truncated to an int, and the unit is named so that lines and pixels can be
        // told apart.
        events.push_back("wheel " + at(p) + " " + std::to_string(static_cast<int>(delta)) +
                         (unit == WheelUnit::Lines ? " lines" : " px"));
    }
    std::optional<std::string> take_clipboard_text() override {
        // Handed out once: exchange leaves it empty, so the window receives a given text only one
        // time.
        return std::exchange(clipboard, std::nullopt);
    }

    // Truncates toward zero: (40.7, 50.2) is logged as 40,50.
    static std::string at(Point p) {
        return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    }

    Frame frame;
    int draws = 0;
    Point size;
    double last_now = 0;
    std::vector<std::string> events;
    std::optional<std::string> clipboard;
};

class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // A green background that the rendering test looks for in the image.
        view.frame.background = Color{0x00ff00};
        window = open_window(view, WindowSettings{{300, 500}, {0, 0}, WINDOW_MINIMUM});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }

    // Asks for a paint and waits until the view has drawn.
    void draw_once() {
        const int before = view.draws;
        window->update();
        QTRY_VERIFY_WITH_TIMEOUT(view.draws > before, 5000);
    }

    RecordingView view;
    std::unique_ptr<GameWindow> window;
};

TEST(WindowSettingsTest, InitialSizeFitsTheScreenAndIsCentred) {
    const WindowSettings none = window_settings(nullptr);
    // With no screen, the settings fall back to 430 by 860 at the origin.
    EXPECT_EQ(none.size, QSize(430, 860));
    EXPECT_EQ(none.position, QPoint(0, 0));
    EXPECT_EQ(none.minimum, QSize(320, 480));

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const WindowSettings settings = window_settings(screen);
    // The default size is clipped to the screen's available area.
    EXPECT_EQ(settings.size, QSize(430, 860).boundedTo(area.size()));
    // Centred means equal margins: in an area 1000 wide at x 0, a width of 430 gives x 285, and
    // 2*285+430 = 1000.
    EXPECT_EQ(settings.position.x() * 2 + settings.size.width(), area.width() + 2 * area.x());
    // Vertically within one pixel, so an odd leftover may round either way.
    EXPECT_NEAR(settings.position.y() * 2 + settings.size.height(), area.height() + 2 * area.y(),
                1);
}

TEST_F(WindowTest, OpensTitledWithItsMinimumAndPaintsTheViewsFrame) {
    EXPECT_EQ(window->title(), "Tallyrow");
    EXPECT_EQ(window->minimumSize(), QSize(320, 480));
    // The requested width of 300 is below the minimum of 320, so the window opens at 320 by 500.
    EXPECT_EQ(window->size(), QSize(300, 500).expandedTo(QSize(320, 480)));
    EXPECT_TRUE(window->isVisible());
    EXPECT_GE(view.draws, 1);
    EXPECT_EQ(view.size.x, static_cast<float>(window->width()));

    BoxElement red;
    red.rect = Rect{10, 10, 40, 40};
    red.fill = Color{0xff0000};
    view.frame.elements = {red};
    const QImage image = window->render();
    // Masking off the alpha byte leaves RGB: (5,5) lies outside the red box spanning 10 to 50 and
    // shows the background, while (30,30) lies inside it.
    EXPECT_EQ(image.pixel(5, 5) & 0xffffff, 0x00ff00u);
    EXPECT_EQ(image.pixel(30, 30) & 0xffffff, 0xff0000u);
}

TEST(WindowFirstPaintTest, WorkDeferredToTheFirstFrameRunsOnceAfterIt) {
    RecordingView view;
    auto window = open_window(view, WindowSettings{{300, 500}, {0, 0}, WINDOW_MINIMUM});
    ASSERT_NE(window, nullptr);
    int runs = 0;
    int draws_before_run = -1;
    // Registered before the window is exposed; the callback records how many draws had happened
    // when it ran.
    window->after_first_paint([&] {
        ++runs;
        draws_before_run = view.draws;
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(runs == 1, 5000);
    EXPECT_GE(draws_before_run, 1);
    window->update();
    QTRY_VERIFY_WITH_TIMEOUT(view.draws > draws_before_run, 5000);
    QCoreApplication::processEvents();
    // The later draw did not run the work again.
    EXPECT_EQ(runs, 1);
}

TEST_F(WindowTest, PointerSequenceReachesTheViewInLogicalPixels) {
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(40, 50));
    EXPECT_TRUE(window->pointer_held());
    QTest::mouseMove(window.get(), QPoint(60, 70));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(80, 90));
    EXPECT_FALSE(window->pointer_held());
    QTest::mouseMove(window.get(), QPoint(10, 10));  // hovering is not part of a sequence
    // Right-button presses and releases are not passed on; the log ends with the left-button
    // release.
    QTest::mousePress(window.get(), Qt::RightButton, {}, QPoint(40, 50));
    QTest::mouseRelease(window.get(), Qt::RightButton, {}, QPoint(40, 50));
    // The release position first arrives as a move, so 80,90 appears twice.
    EXPECT_EQ(view.events, (std::vector<std::string>{"press 40,50", "move 60,70", "move 80,90",
                                                     "release 80,90"}));
}

TEST_F(WindowTest, CancelledTouchSequenceCancelsAndIgnoresTheSynthesisedRelease) {
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(40, 50));
    // The test owns the simulated device; deleting it unregisters it.
    const std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    // A touch cancel during a press ends the sequence with one cancel.
    QTouchEvent cancel(QEvent::TouchCancel, touch.get());
    QCoreApplication::sendEvent(window.get(), &cancel);
    // The release that Qt synthesises afterwards must not reach the view.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(45, 55), QPointF(45, 55),
                        QPointF(45, 55), Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
                        Qt::MouseEventSynthesizedByQt);
    QCoreApplication::sendEvent(window.get(), &release);
    EXPECT_EQ(view.events, (std::vector<std::string>{"press 40,50", "cancel"}));
    EXPECT_FALSE(window->pointer_held());
}

TEST_F(WindowTest, LostGrabAndHidingMidPressCancel) {
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(40, 50));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.get(), &leave);
    QCoreApplication::sendEvent(window.get(), &leave);  // only one cancel per sequence

    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(41, 51));
    // Hiding the window in the middle of a press also cancels.
    window->hide();
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"press 40,50", "cancel", "press 41,51", "cancel"}));
    QCoreApplication::sendEvent(window.get(), &leave);  // nothing held: nothing to cancel
    EXPECT_EQ(view.events.size(), 4u);
}

TEST_F(WindowTest, WheelCountsLinesOrPixels) {
    // Qt's angle delta is in eighths of a degree, at 120 per notch, so -240 is two notches and is
    // logged as -2 lines.
    QWheelEvent notch(QPointF(20, 30), window->mapToGlobal(QPointF(20, 30)), QPoint(),
                      QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &notch);
    // When a pixel delta is present, it is used instead of the angle: 17 px, although the angle
    // says 40.
    QWheelEvent touchpad(QPointF(20, 30), window->mapToGlobal(QPointF(20, 30)), QPoint(0, 17),
                         QPoint(0, 40), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.get(), &touchpad);
    EXPECT_EQ(view.events, (std::vector<std::string>{"wheel 20,30 -2 lines", "wheel 20,30 17 px"}));
}

TEST_F(WindowTest, DrawsAgainOnlyWhenAskedAndWakesAtTheDeadline) {
    draw_once();
    EXPECT_FALSE(window->animation_pending());
    EXPECT_FALSE(window->wake_pending());
    int before = view.draws;
    // 100 ms with no input and no request.
    QTest::qWait(100);
    EXPECT_EQ(view.draws, before);  // an idle window draws nothing

    // While the frame wants animation, frames keep coming without any input.
    view.frame.wants_animation_frame = true;
    before = view.draws;
    window->update();
    // Three draws with no update between them show that the window keeps scheduling frames.
    QTRY_VERIFY_WITH_TIMEOUT(view.draws >= before + 3, 5000);
    view.frame.wants_animation_frame = false;
    draw_once();
    EXPECT_FALSE(window->animation_pending());

    // One pending wake-up for the frame's deadline, replaced by each frame.
    view.frame.wake_at = monotonic_seconds() + 60;
    draw_once();
    EXPECT_TRUE(window->wake_pending());
    view.frame.wake_at.reset();
    draw_once();
    EXPECT_FALSE(window->wake_pending());

    // A deadline that is (almost) due brings one more draw by itself, and then nothing is pending.
    view.frame.wake_at = monotonic_seconds() + 0.05;
    draw_once();
    view.frame.wake_at.reset();
    before = view.draws;
    QTRY_VERIFY_WITH_TIMEOUT(view.draws > before, 5000);
    EXPECT_FALSE(window->wake_pending());
    EXPECT_FALSE(window->animation_pending());
}

TEST_F(WindowTest, ClipboardTextFromTheViewIsPublished) {
    view.clipboard = "Tallyrow 1:05 https://example.org/#abc";
    // The press calls into the view, after which the window takes the view's text and puts it on
    // the system clipboard.
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(40, 50));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "Tallyrow 1:05 https://example.org/#abc");
    EXPECT_FALSE(view.clipboard.has_value());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(40, 50));
}

TEST(WindowCloseTest, ClosingTheLastWindowQuitsWithStatusZero) {
    RecordingView view;
    auto window = open_window(view, WindowSettings{});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Closing is queued to run once the event loop starts, so exec() returns after the last window
    // closes and its status can be checked.
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    EXPECT_EQ(QGuiApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tallyrow
