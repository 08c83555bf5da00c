#include "desktop/window.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include <QAccessible>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "desktop/accessible.hpp"
#include "desktop/keys.hpp"
#include "desktop/log.hpp"

namespace tallyrow {

namespace {

int milliseconds_until(double seconds) {
    const double ms = std::ceil(seconds * 1000.0);
    if (!(ms > 0)) return 0;
    return static_cast<int>(std::min(ms, static_cast<double>(INT_MAX)));
}

// A new window surface is fresh memory that the first frame's background touches page by page,
// with a fault for each: on a virtual machine that was half of the first frame's time (4-6 ms
// of 8-10 for a 430x860 window). Asking for all of it in one call takes about 2 ms less; the
// pixels are left as they are.
void prefault(const QImage& surface) {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(surface.constBits());
    if (start == 0 || page == 0 || (page & (page - 1)) != 0) return;
    const uintptr_t begin = start & ~(page - 1);
    const uintptr_t end = start + static_cast<uintptr_t>(surface.sizeInBytes());
    // Failing (an older kernel) only leaves the faults to happen as before.
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)surface;
#endif
}

Point logical(const QPointF& p) {
    return {static_cast<float>(p.x()), static_cast<float>(p.y())};
}

}  // namespace

double monotonic_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

GameWindow::GameWindow(ViewPort& view, Clock clock) : view_(view), clock_(std::move(clock)) {
    frame_timer_.setSingleShot(true);
    frame_timer_.setTimerType(Qt::PreciseTimer);
    connect(&frame_timer_, &QTimer::timeout, this, [this] { next_frame(); });
    wake_timer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early or late: early costs a wasted wake-up, late cuts
    // the start off an idle-hint wave.
    wake_timer_.setTimerType(Qt::PreciseTimer);
    connect(&wake_timer_, &QTimer::timeout, this, [this] { next_frame(); });
    // Input is drawn once the events already queued are handled: a burst of pointer moves
    // becomes one frame.
    input_timer_.setSingleShot(true);
    connect(&input_timer_, &QTimer::timeout, this, [this] { next_frame(); });
    install_accessibility();
}

double GameWindow::frame_interval() const {
    const QScreen* s = screen();
    const double rate = s ? s->refreshRate() : 60.0;
    return 1.0 / std::clamp(rate > 1.0 ? rate : 60.0, 24.0, 500.0);
}

// A timed frame: drawn only where its picture differs from the one on screen, and not at all
// when nothing differs (a panel between two movements, an example at full opacity).
void GameWindow::next_frame() {
    // Hidden or minimised: nothing to show, so nothing to draw; the next expose paints afresh.
    if (!isExposed()) return;
    const double now = clock_();
    Frame frame = view_.draw(static_cast<float>(width()), static_cast<float>(height()), now);
    if (!shown_ || shown_size_ != size()) {
        update();
        return;
    }
    const QRectF changed = painter_.changed_area(*shown_, frame, static_cast<float>(width()),
                                                 static_cast<float>(height()), logicalDpiY());
    if (changed.isEmpty()) {
        schedule(frame, now);
        return;
    }
    if (changed.toAlignedRect().contains(QRect(QPoint(0, 0), size()))) {
        // All of it: a paint like any other (an update() asked for elsewhere gets the same).
        update();
        return;
    }
    pending_ = std::move(frame);
    pending_at_ = now;
    pending_area_ = changed.toAlignedRect();
    update(pending_area_);
}

void GameWindow::paintEvent(QPaintEvent* event) {
    double now = 0;
    Frame frame;
    // The frame drawn for this paint, unless more was asked for since (an expose, an update()):
    // then a fresh one, drawn now.
    if (pending_ && pending_area_.contains(event->region().boundingRect())) {
        frame = std::move(*pending_);
        now = pending_at_;
        pending_.reset();
    } else {
        pending_.reset();
        now = clock_();
        frame = view_.draw(static_cast<float>(width()), static_cast<float>(height()), now);
    }
    QPainter painter(this);
    // The engine paints on the window's surface, an image for a raster window.
    if (const auto* surface =
            painter.paintEngine() != nullptr
                ? dynamic_cast<const QImage*>(painter.paintEngine()->paintDevice())
                : nullptr;
        surface != nullptr &&
        (surface->constBits() != surface_bits_ || surface->sizeInBytes() != surface_bytes_)) {
        surface_bits_ = surface->constBits();
        surface_bytes_ = surface->sizeInBytes();
        prefault(*surface);
    }
    // Only the asked-for region reaches the screen; what lies outside it stays as it was.
    painter.setClipRegion(event->region());
    painter_.paint(painter, frame, static_cast<float>(width()), static_cast<float>(height()));
    painter.end();
    schedule(frame, now);
    shown_ = std::move(frame);
    shown_size_ = size();
    publish_clipboard();
    sync_accessibility(*this);
    if (!painted_) {
        painted_ = true;
        if (after_first_paint_) QTimer::singleShot(0, this, std::exchange(after_first_paint_, {}));
        game_logger()->debug("first frame painted ({}x{}, {} elements)", width(), height(),
                             shown_->elements.size());
    }
}

QImage GameWindow::render(qreal device_pixel_ratio) {
    const Frame frame =
        view_.draw(static_cast<float>(width()), static_cast<float>(height()), clock_());
    QImage image(static_cast<int>(std::ceil(width() * device_pixel_ratio)),
                 static_cast<int>(std::ceil(height() * device_pixel_ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(device_pixel_ratio);
    QPainter painter(&image);
    painter_.paint(painter, frame, static_cast<float>(width()), static_cast<float>(height()));
    return image;
}

void GameWindow::schedule(const Frame& frame, double painted_at) {
    if (frame.wants_animation_frame) {
        // X11 does not pace repaints to the display: hold the rate at the screen's refresh rate.
        const double due = painted_at + frame_interval() - clock_();
        frame_timer_.start(milliseconds_until(due));
    } else {
        frame_timer_.stop();
    }
    // One pending wake-up at most: each frame states the next deadline afresh.
    if (frame.wake_at) {
        wake_timer_.start(milliseconds_until(*frame.wake_at - clock_()));
    } else {
        wake_timer_.stop();
    }
}

void GameWindow::publish_clipboard() {
    if (auto text = view_.take_clipboard_text()) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
    }
}

void GameWindow::activate_node(std::size_t index) {
    view_.activate(index, clock_());
    after_input();
}

void GameWindow::focus_node(std::size_t index) {
    view_.focus_node(index);
    after_input();
}

void GameWindow::place_caret(std::size_t offset) {
    view_.set_caret_offset(offset, clock_());
    after_input();
}

QAccessibleInterface* GameWindow::accessibleRoot() const {
    return QAccessible::queryAccessibleInterface(const_cast<GameWindow*>(this));
}

void GameWindow::after_input() {
    publish_clipboard();
    pending_.reset();  // drawn before the input
    input_timer_.start(0);
}

void GameWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || held_) return;
    held_ = true;
    view_.press(logical(event->position()), clock_());
    after_input();
}

void GameWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!held_) return;
    view_.move(logical(event->position()), clock_());
    after_input();
}

void GameWindow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // After a cancel, the release that Qt synthesises for the touch sequence finds nothing held.
    if (event->button() != Qt::LeftButton || !held_) return;
    held_ = false;
    view_.release(logical(event->position()), clock_());
    after_input();
}

void GameWindow::wheelEvent(QWheelEvent* event) {
    event->accept();
    const Point at = logical(event->position());
    if (!event->pixelDelta().isNull()) {
        view_.wheel(at, static_cast<float>(event->pixelDelta().y()), WheelUnit::Pixels, clock_());
    } else if (event->angleDelta().y() != 0) {
        // One notch of an ordinary wheel is 120 eighths of a degree and scrolls one line.
        view_.wheel(at, static_cast<float>(event->angleDelta().y()) / 120.0f, WheelUnit::Lines,
                    clock_());
    } else {
        return;
    }
    after_input();
}

void GameWindow::keyPressEvent(QKeyEvent* event) {
    const std::optional<KeyPress> press = key_press(*event);
    if (!press) {
        QRasterWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    switch (view_.key(*press, clock_())) {
        case KeyResult::Ignored:
            break;
        case KeyResult::Handled:
            after_input();
            break;
        case KeyResult::CloseWindow:
            // As the window manager's close: the application ends when its last window closes.
            close();
            break;
    }
}

void GameWindow::closeEvent(QCloseEvent* event) {
    if (view_.save_before_close() || unsaved_told_) {
        QRasterWindow::closeEvent(event);
        return;
    }
    unsaved_told_ = true;
    event->ignore();
    after_input();
}

void GameWindow::cancel_pointer() {
    if (!held_) return;
    held_ = false;
    view_.cancel(clock_());
    after_input();
}

bool GameWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchCancel:  // the compositor took the touch sequence away
        case QEvent::Hide:         // hidden mid-press: no release will come
        case QEvent::Leave:        // a leave while held means the pointer grab is gone
            cancel_pointer();
            break;
        case QEvent::FocusIn:
            // Once the window is told active, as a reader hears: then where the focus is in it.
            QTimer::singleShot(0, this, [this] { tell_focus(*this); });
            break;
        case QEvent::Expose:
            // Hidden or minimised: no frames and no wake-ups until it shows again, when its
            // expose paints the frame of that moment and sets the timers afresh.
            if (!isExposed()) {
                frame_timer_.stop();
                wake_timer_.stop();
                pending_.reset();
            }
            break;
        default:
            break;
    }
    return QRasterWindow::event(event);
}

}  // namespace tallyrow
