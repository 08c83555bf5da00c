#include "desktop/app.hpp"

#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "desktop/fonts.hpp"
#include "desktop/icon.hpp"
#include "desktop/instance.hpp"
#include "desktop/log.hpp"

namespace tallyrow {

namespace {

bool opening = false;  // set while Qt starts up and the window opens

// Qt's own messages go to the same log. A fatal one while opening (no display, no platform
// plugin) means the window cannot be opened: report it as such and end, instead of aborting.
void forward_qt_message(QtMsgType type, const QMessageLogContext&, const QString& message) {
    static const auto qt_log = [] {
        auto logger = game_logger()->clone("qt");
        return logger;
    }();
    const std::string text = message.toStdString();
    switch (type) {
        case QtDebugMsg:
            qt_log->debug(text);
            break;
        case QtInfoMsg:
            qt_log->info(text);
            break;
        case QtWarningMsg:
            qt_log->warn(text);
            break;
        case QtCriticalMsg:
            qt_log->error(text);
            break;
        case QtFatalMsg:
            if (opening) {
                game_logger()->error("failed to open Tallyrow window: {}", text);
                game_logger()->flush();
                std::_Exit(1);
            }
            qt_log->critical(text);
            qt_log->flush();
            break;
    }
}

}  // namespace

const char* application_id() {
    return TALLYROW_APP_ID;
}

WindowSettings window_settings(const QScreen* primary) {
    WindowSettings settings;
    if (!primary) return settings;
    const QRect area = primary->availableGeometry();
    settings.size = WINDOW_SIZE.boundedTo(area.size());
    settings.position = area.topLeft() + QPoint((area.width() - settings.size.width()) / 2,
                                                (area.height() - settings.size.height()) / 2);
    return settings;
}

std::unique_ptr<GameWindow> open_window(ViewPort& view, const WindowSettings& settings,
                                        GameWindow::Clock clock) {
    auto window = std::make_unique<GameWindow>(view, std::move(clock));
    window->setTitle(QString::fromLatin1(WINDOW_TITLE));
    window->setMinimumSize(settings.minimum);
    window->setGeometry(QRect(settings.position, settings.size.expandedTo(settings.minimum)));
    window->create();
    if (!window->handle()) {
        game_logger()->error("failed to open Tallyrow window: {}",
                             "the platform plugin created no native window");
        return nullptr;
    }
    window->show();
    window->requestActivate();
    return window;
}

int run_application(int& argc, char** argv, const std::optional<std::string>& link,
                    const ViewFactory& make_view) {
    qInstallMessageHandler(forward_qt_message);
    // The GTK platform theme costs time and memory at start and serves only native dialogs,
    // which the game has none of.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME")) {
        qputenv("QT_QPA_PLATFORMTHEME", "generic");
    }
    // The window paces its animation frames to the screen itself; on X11 Qt would hold every
    // requested update back 5 ms more, which turns 60 frames a second into about 45.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) {
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    }
    // Nothing in the game takes typed text: no input method (X11 would load its compose plugin).
    if (!qEnvironmentVariableIsSet("QT_IM_MODULE")) {
        qputenv("QT_IM_MODULE", "none");
    }
    use_bundled_fonts_only();
    opening = true;
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tallyrow"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tallyrow"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(application_id()));

    std::unique_ptr<ViewPort> view;
    std::unique_ptr<GameWindow> window;
    bool failed = false;
    // A later launch on this desktop session reaches this game through the bus.
    SingleInstance instance(QString::fromLatin1(application_id()),
                            {[&](const std::string& handed, const Activation& activation) {
                                 if (!view || !window) return;
                                 view->open_link(handed, monotonic_seconds());
                                 window->update();
                                 bring_to_front(*window, activation);
                             },
                             [&](const Activation& activation) {
                                 if (window) bring_to_front(*window, activation);
                             }});
    QTimer::singleShot(0, &app, [&] {
        // A game already running takes this launch's link instead: no window here.
        if (instance.claim(link) == Claim::HandedOver) {
            opening = false;
            QCoreApplication::exit(0);
            return;
        }
        // Fonts first: the view measures its labels with them.
        register_fonts_or_log();
        view = make_view();
        window = open_window(*view, window_settings(QGuiApplication::primaryScreen()));
        opening = false;
        if (!window) {
            failed = true;
            QCoreApplication::exit(1);
            return;
        }
        // Reading and converting the icons costs a few milliseconds that the first frame need
        // not wait for; the window lists pick up the icon when it is set.
        window->after_first_paint([] { QGuiApplication::setWindowIcon(application_icon()); });
    });
    const int status = app.exec();
    window.reset();
    view.reset();
    return failed ? 1 : status;
}

}  // namespace tallyrow
