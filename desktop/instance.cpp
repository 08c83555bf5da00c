#include "desktop/instance.hpp"

#include <algorithm>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QVariantMap>
#include <QWindow>

#include "desktop/log.hpp"
#include "desktop/startup.hpp"

namespace tallyrow {

namespace {

constexpr const char* INTERFACE = "org.freedesktop.Application";
constexpr const char* ACTIVATION_TOKEN = "activation-token";
constexpr const char* STARTUP_ID = "desktop-startup-id";
// A running game answers at once; a slow start of the first copy (it answers once its window is
// up) still fits in here, and a hung one does not keep this launch waiting for long.
constexpr int HAND_OVER_TIMEOUT_MS = 5000;

// The launcher's platform data, or none when it holds more entries than any launcher sends. The
// bus hands a dictionary over unread, so a huge one is turned down after MAX_PLATFORM_ENTRIES
// entries rather than copied whole.
std::optional<QVariantMap> platform_data_of(const QVariant& argument) {
    if (!argument.canConvert<QDBusArgument>()) {
        QVariantMap data = argument.toMap();
        if (static_cast<std::size_t>(data.size()) > MAX_PLATFORM_ENTRIES) return std::nullopt;
        return data;
    }
    const QDBusArgument entries = argument.value<QDBusArgument>();
    QVariantMap data;
    std::size_t count = 0;
    entries.beginMap();
    while (!entries.atEnd()) {
        if (++count > MAX_PLATFORM_ENTRIES) return std::nullopt;
        QString key;
        QDBusVariant value;
        entries.beginMapEntry();
        entries >> key >> value;
        entries.endMapEntry();
        data.insert(key, value.variant());
    }
    entries.endMap();
    return data;
}

// Whether the links of an Open call, taken together, are what a launcher sends for one link:
// counted and measured before anything is copied (a character takes at least one byte).
bool links_within_bounds(const QStringList& uris) {
    if (static_cast<std::size_t>(uris.size()) > MAX_OPEN_LINKS) return false;
    std::size_t characters = 0;
    for (const QString& uri : uris) {
        characters += static_cast<std::size_t>(uri.size());
        if (characters > MAX_LINK_BYTES) return false;
    }
    return uris.isEmpty() || static_cast<std::size_t>(uris.first().toUtf8().size()) <= MAX_LINK_BYTES;
}

// The token under `key`, or empty when there is none or it is not one a launcher makes.
std::string token_of(const QVariantMap& data, const char* key) {
    const QString token = data.value(QString::fromLatin1(key)).toString();
    if (token.isEmpty()) return {};
    // Measured before it is copied: one byte per character at the least.
    if (static_cast<std::size_t>(token.size()) <= MAX_ACTIVATION_BYTES) {
        std::string text = token.toStdString();
        if (usable_activation(text)) return text;
    }
    game_logger()->debug("session bus: ignored a {} of {} characters that no launcher makes", key,
                         token.size());
    return {};
}

Activation activation_of(const QVariantMap& data) {
    Activation activation;
    activation.startup_id = token_of(data, STARTUP_ID);
    activation.token = token_of(data, ACTIVATION_TOKEN);
    if (activation.token.empty()) activation.token = activation.startup_id;
    return activation;
}

QVariantMap platform_data_from_environment() {
    QVariantMap data;
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty()) data.insert(QString::fromLatin1(ACTIVATION_TOKEN), token);
    const QString startup = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (!startup.isEmpty()) data.insert(QString::fromLatin1(STARTUP_ID), startup);
    return data;
}

std::string text(const QString& s) {
    return s.toStdString();
}

// Whether the sender of a call still waits for its answer: it wants one and is still on the bus.
// A call that wants no answer is always handled, as there is no one to give up on it.
bool caller_waits(const QDBusMessage& message, const QDBusConnection& connection) {
    if (!message.isReplyRequired() || message.service().isEmpty()) return true;
    QDBusConnectionInterface* names = connection.interface();
    if (!names) return true;
    const QDBusReply<bool> present = names->isServiceRegistered(message.service());
    return !present.isValid() || present.value();
}

}  // namespace

// The exported object. A virtual object answers the three methods itself, so the interface needs
// no generated meta-object code.
class SingleInstance::Service final : public QDBusVirtualObject {
  public:
    explicit Service(InstanceHandlers handlers) : handlers_(std::move(handlers)) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.Application\">"
            "<method name=\"Activate\">"
            "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/>"
            "</method>"
            "<method name=\"Open\">"
            "<arg type=\"as\" name=\"uris\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/>"
            "</method>"
            "<method name=\"ActivateAction\">"
            "<arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
            "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/>"
            "</method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        if (!message.interface().isEmpty() && message.interface() != QLatin1String(INTERFACE)) {
            return false;
        }
        const QString member = message.member();
        const QString signature = message.signature();
        const QVariantList args = message.arguments();
        const bool known = member == QLatin1String("Activate") || member == QLatin1String("Open") ||
                           member == QLatin1String("ActivateAction");
        if (!known) {
            // Without an interface the call may be meant for Introspectable or Peer, which Qt
            // answers; on ours it is a method we do not have.
            if (message.interface().isEmpty()) return false;
            connection.send(message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("%1 has no method %2").arg(QLatin1String(INTERFACE), member)));
            return true;
        }
        if ((member == QLatin1String("Activate") || member == QLatin1String("Open")) &&
            !caller_waits(message, connection)) {
            // A launch that gave up waiting has already told its player that the game did not
            // respond; opening its link now, long after, would surprise rather than help.
            game_logger()->debug("session bus: {} from a launch that no longer waits: ignored",
                                 text(member));
            return true;
        }
        const auto refuse_platform_data = [&] {
            game_logger()->debug("session bus: refused platform data of more than {} entries",
                                 MAX_PLATFORM_ENTRIES);
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("the platform data holds more than any launcher sends")));
            return true;
        };
        if (member == QLatin1String("Activate") && signature == QLatin1String("a{sv}")) {
            game_logger()->debug("session bus: Activate");
            const std::optional<QVariantMap> data = platform_data_of(args[0]);
            if (!data) return refuse_platform_data();
            if (handlers_.activate) handlers_.activate(activation_of(*data));
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("Open") && signature == QLatin1String("asa{sv}")) {
            const QStringList uris = args[0].toStringList();
            game_logger()->debug("session bus: Open with {} link(s)", uris.size());
            // The game reads only one link, as it reads only its first argument: the call as a
            // whole is held to that.
            if (!links_within_bounds(uris)) {
                game_logger()->debug("session bus: refused {} link(s) of {} characters or more",
                                     uris.size(), uris.first().size());
                connection.send(message.createErrorReply(
                    QDBusError::InvalidArgs,
                    QStringLiteral("the links are longer than any link to a puzzle can be")));
                return true;
            }
            const std::optional<QVariantMap> data = platform_data_of(args[1]);
            if (!data) return refuse_platform_data();
            const Activation activation = activation_of(*data);
            if (uris.isEmpty()) {
                if (handlers_.activate) handlers_.activate(activation);
            } else if (handlers_.open) {
                handlers_.open(text(uris.first()), activation);
            }
            // Answered once the link is in, so the launch that handed it over ends after it.
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("ActivateAction") && signature == QLatin1String("sava{sv}")) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("Tallyrow has no action named '%1'").arg(args[0].toString())));
            return true;
        }
        connection.send(message.createErrorReply(
            QDBusError::InvalidSignature,
            QStringLiteral("%1 does not take the arguments (%2)").arg(member, signature)));
        return true;
    }

  private:
    InstanceHandlers handlers_;
};

bool usable_activation(std::string_view token) {
    if (token.empty() || token.size() > MAX_ACTIVATION_BYTES) return false;
    return std::ranges::all_of(token, [](char c) { return c >= 0x20 && c <= 0x7e; });
}

QString object_path_for(const QString& id) {
    QString path = QLatin1Char('/') + id;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

SingleInstance::SingleInstance(QString id, InstanceHandlers handlers)
    : id_(std::move(id)),
      path_(object_path_for(id_)),
      service_(std::make_unique<Service>(std::move(handlers))) {}

SingleInstance::~SingleInstance() {
    if (!registered_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(path_);
}

Claim SingleInstance::claim(const std::optional<std::string>& link) {
    auto log = game_logger();
    QDBusConnection bus = QDBusConnection::sessionBus();
    reason_.clear();
    if (!bus.isConnected()) {
        log->debug("no session bus ({}): starting on its own", text(bus.lastError().message()));
        reason_ = "there is no session bus";
        return Claim::Alone;
    }
    // The object comes first: a later launch that sees the name must find something to call.
    registered_ = bus.registerVirtualObject(path_, service_.get());
    if (!registered_) {
        log->debug("session bus: could not export {} ({}): starting on its own", text(path_),
                   text(bus.lastError().message()));
        reason_ = "the session bus refused the game's object";
        return Claim::Alone;
    }
    QDBusConnectionInterface* names = bus.interface();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        names ? names->registerService(id_, QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement)
              : QDBusReply<QDBusConnectionInterface::RegisterServiceReply>(
                    QDBusError(QDBusError::Disconnected, QStringLiteral("no bus interface")));
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        log->debug("session bus: owns {}", text(id_));
        return Claim::First;
    }
    bus.unregisterObject(path_);
    registered_ = false;
    if (!reply.isValid()) {
        log->debug("session bus refused {} ({}): starting on its own", text(id_),
                   text(reply.error().message()));
        reason_ = "the session bus refused the game's name";
        return Claim::Alone;
    }

    const QVariantMap platform_data = platform_data_from_environment();
    QDBusMessage call;
    if (link) {
        call = QDBusMessage::createMethodCall(id_, path_, QString::fromLatin1(INTERFACE),
                                              QStringLiteral("Open"));
        call << QStringList{QString::fromStdString(*link)} << platform_data;
    } else {
        call = QDBusMessage::createMethodCall(id_, path_, QString::fromLatin1(INTERFACE),
                                              QStringLiteral("Activate"));
        call << platform_data;
    }
    // The call goes over a connection of its own that ends with the wait: the running game
    // handles a hand-over only while its sender is on the bus, so one that it reads late (it was
    // stopped, or busy) is not opened after this launch has given up on it, even when this
    // process goes on to run a game of its own.
    QDBusMessage answer;
    {
        const QString name = QStringLiteral("tallyrow-hand-over");
        QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        answer = caller.isConnected() ? caller.call(call, QDBus::Block, HAND_OVER_TIMEOUT_MS)
                                      : bus.call(call, QDBus::Block, HAND_OVER_TIMEOUT_MS);
        QDBusConnection::disconnectFromBus(name);
    }
    if (answer.type() != QDBusMessage::ReplyMessage) {
        log->debug("session bus: the running game did not answer {} ({})", text(call.member()),
                   text(answer.errorMessage()));
        if (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
            reason_ = "the running game did not answer within 5 seconds";
            return Claim::NoAnswer;
        }
        reason_ = "the running game refused the launch: " + text(answer.errorMessage());
        return Claim::Alone;
    }
    log->debug("session bus: {} handed to the running game", text(call.member()));
    return Claim::HandedOver;
}

void bring_to_front(QWindow& window, const Activation& activation) {
    if (window.windowStates() & Qt::WindowMinimized) {
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    }
    window.show();
    window.raise();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !activation.startup_id.empty()) {
        // The launch that brought this id ended without a window: its launcher's busy cursor
        // stops only when someone completes the sequence.
        complete_startup(activation.startup_id);
        if (const auto time = startup_time(activation.startup_id)) {
            if (activate_at(window, *time)) return;
        }
    }
    // Qt's Wayland plugin activates with the token it finds here, once, and then clears it.
    if (!activation.token.empty() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activation.token));
    }
    window.requestActivate();
}

}  // namespace tallyrow
