#include "desktop/portal.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QThread>

#include "desktop/log.hpp"

namespace tallyrow {

namespace {

constexpr const char* SERVICE = "org.freedesktop.portal.Desktop";
constexpr const char* PATH = "/org/freedesktop/portal/desktop";
constexpr const char* INTERFACE = "org.freedesktop.portal.Settings";
constexpr const char* APPEARANCE = "org.freedesktop.appearance";
constexpr const char* COLOR_SCHEME = "color-scheme";
constexpr const char* INTERFACE_SETTINGS = "org.gnome.desktop.interface";
constexpr const char* ENABLE_ANIMATIONS = "enable-animations";

// Read answers with the value in a variant, which older portals wrap in one more.
QVariant unwrapped(QVariant value) {
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>(); ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

std::optional<bool> animations_from_environment() {
    const QByteArray value = qgetenv("TALLYROW_ANIMATIONS");
    if (value == "0" || value == "off") return false;
    if (value == "1" || value == "on") return true;
    return std::nullopt;
}

DesktopSettings::DesktopSettings(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    ask(scheme_read_, APPEARANCE, COLOR_SCHEME);
    ask(animations_read_, INTERFACE_SETTINGS, ENABLE_ANIMATIONS);
}

void DesktopSettings::listen() {
    if (!bus_.isConnected()) return;
    // The name's owner changes when the bus starts the portal (for the first question, perhaps
    // only now) and when another one takes over. The watch comes before the question for the
    // owner, so no change falls between them.
    auto* watcher = new QDBusServiceWatcher(QString::fromLatin1(SERVICE), bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                const bool again = !owner.isEmpty() && owner_known_ && owner != owner_;
                owner_changed(owner);
                if (!again) return;
                // A new portal may see the desktop otherwise than the one before it.
                ask(scheme_read_, APPEARANCE, COLOR_SCHEME);
                ask(animations_read_, INTERFACE_SETTINGS, ENABLE_ANIMATIONS);
            });
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    question << QString::fromLatin1(SERVICE);
    auto* answer = new QDBusPendingCallWatcher(bus_.asyncCall(question), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* self) {
        self->deleteLater();
        // A change of owner seen before this answer is older than it.
        const QDBusMessage reply = self->reply();
        owner_changed(reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                          ? reply.arguments().constFirst().toString()
                          : QString());
    });
    follow();
}

void DesktopSettings::follow() {
    if (following_) return;
    // The signal from any sender, as the sender's name is not known yet: setting_changed takes
    // the owner's alone. While the bus is starting the portal, Qt's bus may refuse to connect
    // it; the portal's arrival tries again.
    following_ = bus_.connect(QString(), QString::fromLatin1(PATH), QString::fromLatin1(INTERFACE),
                              QStringLiteral("SettingChanged"), this,
                              SLOT(setting_changed(QString, QString, QDBusVariant, QDBusMessage)));
    if (!following_) {
        game_logger()->debug("desktop settings: changes cannot be followed yet ({})",
                             bus_.lastError().message().toStdString());
    }
}

void DesktopSettings::owner_changed(const QString& owner) {
    if (owner_known_ && owner == owner_) return;
    owner_ = owner;
    owner_known_ = true;
    if (!owner.isEmpty()) follow();
    game_logger()->debug("desktop settings: the portal is {}",
                         owner.isEmpty() ? std::string("not running") : owner.toStdString());
}

void DesktopSettings::ask(Read& read, const char* name_space, const char* key) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(SERVICE), QString::fromLatin1(PATH),
                                       QString::fromLatin1(INTERFACE), QStringLiteral("Read"));
    message << QString::fromLatin1(name_space) << QString::fromLatin1(key);
    read.taken = false;
    (&read == &scheme_read_ ? scheme_changed_ : animations_changed_) = false;
    // A portal that is installed but not yet running is started by the bus; its answer then
    // comes late, and is taken like a change.
    read.call = bus_.asyncCall(message);
    auto* watcher = new QDBusPendingCallWatcher(*read.call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, &read](QDBusPendingCallWatcher* self) {
                self->deleteLater();
                take(read);
            });
}

bool DesktopSettings::wait(int milliseconds) {
    // The answers are received on Qt's bus thread, so they can be polled for here without running
    // the event loop (and anything queued on it) before the window is open.
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        const bool scheme = !scheme_read_.call || scheme_read_.call->isFinished();
        const bool animations = !animations_read_.call || animations_read_.call->isFinished();
        if (scheme) take(scheme_read_);
        if (animations) take(animations_read_);
        if (scheme && animations) return true;
        if (deadline.hasExpired()) return false;
        QThread::usleep(200);
    }
}

void DesktopSettings::take(Read& read) {
    if (read.taken || !read.call || !read.call->isFinished()) return;
    read.taken = true;
    const QDBusMessage reply = read.call->reply();
    const bool scheme = &read == &scheme_read_;
    const char* name_space = scheme ? APPEARANCE : INTERFACE_SETTINGS;
    const char* key = scheme ? COLOR_SCHEME : ENABLE_ANIMATIONS;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        game_logger()->debug("desktop settings: no {} {} ({})", name_space, key,
                             reply.errorMessage().toStdString());
        return;
    }
    // A change that came first is newer than this answer.
    if (scheme ? scheme_changed_ : animations_changed_) return;
    if (apply(name_space, key, unwrapped(reply.arguments().constFirst()))) changed();
}

void DesktopSettings::setting_changed(const QString& name_space, const QString& key,
                                      const QDBusVariant& value, const QDBusMessage& message) {
    if (message.service() != owner_ || owner_.isEmpty()) {
        game_logger()->debug("desktop settings: ignored a change from {}, not the portal",
                             message.service().toStdString());
        return;
    }
    const std::string ns = name_space.toStdString();
    const std::string k = key.toStdString();
    if (ns == APPEARANCE && k == COLOR_SCHEME) scheme_changed_ = true;
    if (ns == INTERFACE_SETTINGS && k == ENABLE_ANIMATIONS) animations_changed_ = true;
    if (apply(ns, k, unwrapped(value.variant()))) changed();
}

bool DesktopSettings::apply(std::string_view name_space, std::string_view key,
                            const QVariant& value) {
    if (name_space == APPEARANCE && key == COLOR_SCHEME) {
        // 1 prefers dark; 0 (no preference) and 2 (prefers light) keep the light palette.
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        const bool dark = ok && scheme == 1;
        game_logger()->debug("desktop settings: colour scheme {}", dark ? "dark" : "light");
        if (dark == style_.dark) return false;
        style_.dark = dark;
        return true;
    }
    if (name_space == INTERFACE_SETTINGS && key == ENABLE_ANIMATIONS) {
        if (value.typeId() != QMetaType::Bool) return false;
        const bool fewer = !value.toBool();
        game_logger()->debug("desktop settings: {} animations", fewer ? "fewer" : "all");
        if (fewer == style_.fewer_animations) return false;
        style_.fewer_animations = fewer;
        return true;
    }
    return false;
}

DesktopStyle DesktopSettings::style() const {
    DesktopStyle style = style_;
    const std::optional<bool> animations = animations_from_environment();
    if (animations) style.fewer_animations = !*animations;
    return style;
}

void DesktopSettings::changed() {
    const DesktopStyle now = style();
    if (now == told_) return;
    told_ = now;
    if (listener_) listener_(now);
}

}  // namespace tallyrow
