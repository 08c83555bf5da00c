#include "desktop/app.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "desktop/fonts.hpp"
#include "desktop/icon.hpp"
#include "desktop/instance.hpp"
#include "desktop/log.hpp"
#include "desktop/notify.hpp"
#include "desktop/portal.hpp"
#include "desktop/startup.hpp"
#include "game/store/filestore.hpp"
#include "game/store/lock.hpp"
#include "game/view/text.hpp"

namespace tallyrow {

namespace {

bool opening = false;  // set while Qt starts up and the window opens

// How long the first frame may wait for the desktop's colour scheme: a running portal answers
// within a few milliseconds, and answered before Qt's start was over in every run measured.
constexpr int DESKTOP_SETTINGS_WAIT_MS = 50;

// How long the data directory must be quiet before the game looks at what changed in it: a sync
// tool writes a temporary file and renames it, and Syncthing may bring several files in a row.
constexpr int DATA_DIR_SETTLE_MS = 300;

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

// A launch that could not hand over finds another game on its files: it tells the player why,
// on standard error and, where the desktop has a notification service, on the desktop, since a
// launch from a menu has no terminal.
void refuse_second_game(Claim claim, std::string reason, const std::filesystem::path& dir) {
    const bool hung = claim == Claim::NoAnswer;
    if (reason.empty()) reason = "it runs outside this desktop session";
    // The log stays in English, as every log line does, for whoever reads it to help; the
    // player's own message is translated, on the desktop and (the only one where the desktop
    // has no notification service) on standard error after the log line.
    game_logger()->error("{}: another game uses {}, and {}; not starting a second game",
                         hung ? "Tallyrow is not responding" : "Tallyrow is already running",
                         dir.string(), reason);
    game_logger()->flush();
    const SecondGameMessage message = second_game_message(hung);
    std::fprintf(stderr, "%s\n%s\n", message.summary.c_str(), message.body.c_str());
    std::fflush(stderr);
    notify_desktop(message.summary, message.body);
    // The launcher's busy cursor would otherwise wait for a window that never comes.
    complete_own_startup();
}

// Watches the directory now at `dir`'s path.
void watch_data_dir(QFileSystemWatcher& watcher, const std::filesystem::path& dir) {
    if (!watcher.directories().isEmpty()) watcher.removePaths(watcher.directories());
    if (!watcher.addPath(QString::fromStdString(dir.string()))) {
        game_logger()->debug("not watching {}: changes from elsewhere show at the next save",
                             dir.string());
    }
}

}  // namespace

SecondGameMessage second_game_message(bool hung) {
    if (hung) {
        return {std::string(tr("Tallyrow is not responding")),
                std::string(tr("The running game did not answer. Try again in a moment, or "
                               "close it first."))};
    }
    return {std::string(tr("Tallyrow is already running")),
            std::string(tr("Another Tallyrow game uses the same files. Close it before "
                           "starting a new one."))};
}

const char* application_id() {
    return TALLYROW_APP_ID;
}

WindowSettings window_settings(const QScreen* primary,
                               const std::optional<WindowMemory>& remembered) {
    WindowSettings settings;
    if (remembered) {
        settings.size = remembered->size;
        if (remembered->state == WindowMemory::State::Maximised) {
            settings.states = Qt::WindowMaximized;
        }
        if (remembered->state == WindowMemory::State::FullScreen) {
            settings.states = Qt::WindowFullScreen;
        }
    }
    if (!primary) return settings;
    const QRect area = primary->availableGeometry();
    settings.size = settings.size.boundedTo(area.size());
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
    // show() would make the window an ordinary one again.
    if (settings.states & Qt::WindowFullScreen) {
        window->showFullScreen();
    } else if (settings.states & Qt::WindowMaximized) {
        window->showMaximized();
    } else {
        window->show();
    }
    window->requestActivate();
    return window;
}

int run_application(int& argc, char** argv, const Launch& launch, const ViewFactory& make_view) {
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

    std::unique_ptr<ViewPort> view;
    std::unique_ptr<GameWindow> window;
    // A launch may reach this game while it still opens its window: its link waits for it.
    std::optional<std::string> early_link;
    std::optional<Activation> early_activation;
    auto open_handed = [&](const std::string& handed, const Activation& activation) {
        view->open_link(handed, monotonic_seconds());
        window->update();
        bring_to_front(*window, activation);
    };
    // A later launch on this desktop session reaches this game through the bus.
    SingleInstance instance(QString::fromLatin1(application_id()),
                            {[&](const std::string& handed, const Activation& activation) {
                                 if (view && window) {
                                     open_handed(handed, activation);
                                 } else {
                                     early_link = handed;
                                     early_activation = activation;
                                 }
                             },
                             [&](const Activation& activation) {
                                 if (window) {
                                     bring_to_front(*window, activation);
                                 } else {
                                     early_activation = activation;
                                 }
                             }});
    // Before the GUI starts: a launch that hands over needs no display and opens no connection
    // to one.
    const Claim claim = instance.claim(launch.link);
    if (claim == Claim::HandedOver) return 0;

    // Before anything in the data directory is read, and held until the process ends.
    std::shared_ptr<DataLock> lock;
    if (launch.data_dir) {
        lock = std::make_shared<DataLock>(DataLock::take(*launch.data_dir));
        if (lock->state() != DataLock::State::Held) {
            game_logger()->warn("couldn't lock {}: {}", launch.data_dir->string(),
                                lock->state() == DataLock::State::Busy
                                    ? std::string("another game holds it")
                                    : error_text(lock->error()));
        }
        // Only another game holding the lock keeps this one from starting. Any other reason
        // (an unreadable lock file, no free inodes, a file where the folder should be) lets it
        // play: every save confirms the lock first, so it saves nothing until the lock is its
        // own, and its save notice gives the real cause meanwhile.
        if (lock->state() == DataLock::State::Busy) {
            refuse_second_game(claim, instance.reason(), *launch.data_dir);
            return 1;
        }
    }

    // Asked before Qt starts its GUI, so that the answers come while it does.
    DesktopSettings desktop(QDBusConnection::sessionBus());

    opening = true;
    QGuiApplication app(argc, argv);
    desktop.listen();
    QGuiApplication::setApplicationName(QStringLiteral("Tallyrow"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tallyrow"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(application_id()));

    bool failed = false;
    std::unique_ptr<WindowKeeper> keeper;
    // Another machine's play arrives as files that a sync tool puts in the data directory: the
    // game takes it in once the directory has been quiet for a moment.
    QFileSystemWatcher watcher;
    QTimer settle;
    settle.setSingleShot(true);
    settle.setInterval(DATA_DIR_SETTLE_MS);
    QObject::connect(&settle, &QTimer::timeout, [&] {
        if (!view || !window) return;
        if (view->refresh_stored()) window->update();
        // A directory moved aside and made anew is another inode: watch the one at the name.
        if (launch.data_dir) watch_data_dir(watcher, *launch.data_dir);
    });
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged,
                     [&settle](const QString&) { settle.start(); });
    QTimer::singleShot(0, &app, [&] {
        // Fonts first: the view measures its labels with them.
        register_fonts_or_log();
        view = make_view(lock);
        const std::optional<WindowMemory> remembered =
            launch.state_dir ? load_window_memory(*launch.state_dir, launch.data_dir)
                             : std::nullopt;
        // A running portal has answered by now; one that is slow to start is not waited for, and
        // its answer is taken as a change when it comes.
        const double waiting = monotonic_seconds();
        const bool answered = desktop.wait(DESKTOP_SETTINGS_WAIT_MS);
        game_logger()->debug("desktop settings {} before the first frame (waited {:.2f} ms)",
                             answered ? "read" : "not in", (monotonic_seconds() - waiting) * 1000);
        view->set_desktop_style(desktop.style());
        desktop.on_change([&](const DesktopStyle& style) {
            if (!view || !window) return;
            view->set_desktop_style(style);
            window->update();
        });
        const WindowSettings settings =
            window_settings(QGuiApplication::primaryScreen(), remembered);
        window = open_window(*view, settings);
        if (window && launch.state_dir) {
            keeper = std::make_unique<WindowKeeper>(*window, *launch.state_dir,
                                                    settings.size.expandedTo(settings.minimum),
                                                    launch.data_dir);
        }
        if (window && launch.data_dir) watch_data_dir(watcher, *launch.data_dir);
        opening = false;
        if (!window) {
            failed = true;
            QCoreApplication::exit(1);
            return;
        }
        if (early_link) {
            open_handed(*early_link, early_activation.value_or(Activation{}));
        } else if (early_activation) {
            bring_to_front(*window, *early_activation);
        }
        early_link.reset();
        early_activation.reset();
        // Reading and converting the icons costs a few milliseconds that the first frame need
        // not wait for; the window lists pick up the icon when it is set.
        window->after_first_paint([] { QGuiApplication::setWindowIcon(application_icon()); });
    });
    const int status = app.exec();
    keeper.reset();
    window.reset();
    view.reset();
    return failed ? 1 : status;
}

}  // namespace tallyrow
