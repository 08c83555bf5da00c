#include "desktop/notify.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "desktop/app.hpp"
#include "desktop/log.hpp"

namespace tallyrow {

namespace {

// Long enough for a service that the bus starts on demand, short enough that a launch that is
// already failing does not hang about.
constexpr int NOTIFY_TIMEOUT_MS = 2000;

}  // namespace

bool notify_desktop(const std::string& summary, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const QString id = QString::fromLatin1(application_id());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The desktop entry lets the service show the game's name and icon as the desktop knows them.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), id);
    call << QStringLiteral("Tallyrow") << 0u << id << QString::fromStdString(summary)
         << QString::fromStdString(body) << QStringList{} << hints << -1;
    const QDBusMessage answer = bus.call(call, QDBus::Block, NOTIFY_TIMEOUT_MS);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        game_logger()->debug("no desktop notification: {}", answer.errorMessage().toStdString());
        return false;
    }
    game_logger()->debug("desktop notification shown: {}", summary);
    return true;
}

}  // namespace tallyrow
