#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include "desktop/viewport.hpp"

namespace tallyrow {

// TALLYROW_ANIMATIONS: "0" or "off" asks for fewer animations whatever the desktop says, "1" or
// "on" for all of them; none when unset or anything else.
std::optional<bool> animations_from_environment();

// The desktop's colour scheme and animation preference, as its settings portal
// (org.freedesktop.portal.Settings, which GNOME, KDE and others serve) publishes them. Both are
// asked for at once without waiting, so the answers arrive while the program goes on starting;
// afterwards the portal's SettingChanged keeps them current, from whichever process owns the
// portal's name: one the bus starts for the first question, or one that takes over later, which
// is asked again. Without a portal on the bus the bus answers at once with an error, and the
// style stays light with all animations.
class DesktopSettings final : public QObject {
    Q_OBJECT

  public:
    explicit DesktopSettings(QDBusConnection bus);
    // Follows the changes from now on; call it once the application object exists (before it,
    // Qt's bus refuses to connect the signal).
    void listen();

    // Waits at most `milliseconds` for the answers not yet in; true when both are.
    bool wait(int milliseconds);
    // The preferences as far as they are known; TALLYROW_ANIMATIONS overrides the portal's.
    DesktopStyle style() const;
    // Called on the UI thread whenever an answer or a change alters the style.
    void on_change(std::function<void(const DesktopStyle&)> listener) {
        listener_ = std::move(listener);
    }

  public Q_SLOTS:
    // The portal's SettingChanged signal (Qt's bus connects only public slots); taken from the
    // name's owner only.
    void setting_changed(const QString& name_space, const QString& key, const QDBusVariant& value,
                         const QDBusMessage& message);

  private:
    struct Read {
        std::optional<QDBusPendingCall> call;  // none without a bus
        bool taken = false;
    };
    void ask(Read& read, const char* name_space, const char* key);
    void take(Read& read);
    bool apply(std::string_view name_space, std::string_view key, const QVariant& value);
    void changed();
    void owner_changed(const QString& owner);
    void follow();

    QDBusConnection bus_;
    Read scheme_read_;
    Read animations_read_;
    DesktopStyle style_;
    DesktopStyle told_;  // what the listener was last given
    // A change seen before the answer to the read: the answer is older.
    bool scheme_changed_ = false;
    bool animations_changed_ = false;
    std::function<void(const DesktopStyle&)> listener_;
    // The unique name of the process that owns the portal's name; empty while none does (or
    // before the bus has said).
    QString owner_;
    bool owner_known_ = false;
    bool following_ = false;  // SettingChanged is connected
};

}  // namespace tallyrow
