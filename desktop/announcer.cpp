/*
 * Gives assistive technology a status line that is heard and never drawn, built from two
 * accessible interfaces that Qt's registry owns and that are reached only by id. The Announcer
 * registers the status bar when it is built. Each say() swaps out the message, registers a new one
 * as the status bar's only child, and raises created and show events through the caller's
 * function. The status bar finds its message only through the id it holds, so that id is cleared
 * before the old message is deleted.
 */
#include "desktop/announcer.hpp"

#include <QAccessibleInterface>
#include <QRect>

#include <utility>

namespace tallyrow {

namespace {

// Neither has a place on the screen: a status line that is heard, not drawn.
class StatusAccessible final : public QAccessibleInterface {
  public:
    explicit StatusAccessible(QAccessibleInterface& window) : window_(window) {}

    // Passing 0 empties the status bar: childCount() becomes 0 and child(0) returns null.
    void hold(QAccessible::Id message) { message_ = message; }

    // Validity follows the window's, so both interfaces stop being valid when the window does.
    bool isValid() const override { return window_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_.window(); }
    QAccessibleInterface* parent() const override { return &window_; }
    QAccessibleInterface* child(int index) const override { return index == 0 ? held() : nullptr; }
    int childCount() const override { return held() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == held() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override { return {}; }

  private:
    // Looks the message up in Qt's registry on every call, and an id of 0 stands for no message.
    QAccessibleInterface* held() const {
        return message_ ? QAccessible::accessibleInterface(message_) : nullptr;
    }

    QAccessibleInterface& window_;
    QAccessible::Id message_ = 0;
};

class MessageAccessible final : public QAccessibleInterface {
  public:
    MessageAccessible(QAccessibleInterface& status, QString text)
        : status_(status), text_(std::move(text)) {}

    bool isValid() const override { return status_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return status_.window(); }
    QAccessibleInterface* parent() const override { return &status_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? text_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

  private:
    QAccessibleInterface& status_;
    QString text_;
};

}  // namespace

Announcer::Announcer(QAccessibleInterface& window)
    : status_(QAccessible::registerAccessibleInterface(new StatusAccessible(window))) {}

Announcer::~Announcer() {
    // The message goes first because its parent() refers to the status bar.
    if (message_) QAccessible::deleteAccessibleInterface(message_);
    QAccessible::deleteAccessibleInterface(status_);
}

// The status bar is registered from construction on, but it is reported only once message_ is set,
// that is, after the first say().
QAccessibleInterface* Announcer::status() const {
    return message_ ? QAccessible::accessibleInterface(status_) : nullptr;
}

void Announcer::say(const QString& text, void (*raise)(QAccessibleEvent&&)) {
    auto* status = static_cast<StatusAccessible*>(QAccessible::accessibleInterface(status_));
    // When no interface is registered under status_, nothing is raised and message_ keeps its old
    // id.
    if (!status) return;
    // This is worked out before message_ is replaced, because the first event depends on it.
    const bool first = message_ == 0;
    // A new object for each sentence: a client that kept the last one's name cannot repeat it.
    if (QAccessibleInterface* old =
            message_ ? QAccessible::accessibleInterface(message_) : nullptr) {
        // The destroyed event goes out while the old message is still registered, so a listener
        // can still resolve it. hold(0) then runs before the delete, so the status bar never
        // points at a freed id.
        raise(QAccessibleEvent(old, QAccessible::ObjectDestroyed));
        status->hold(0);
        QAccessible::deleteAccessibleInterface(message_);
    }
    auto* made = new MessageAccessible(*status, text);
    // The registry now owns the message; the next say() or the destructor deletes it through its
    // id.
    message_ = QAccessible::registerAccessibleInterface(made);
    status->hold(message_);
    // The status line comes with its first sentence; later ones come into it.
    raise(QAccessibleEvent(first ? static_cast<QAccessibleInterface*>(status) : made,
                           QAccessible::ObjectCreated));
    // Each sentence raises a show on its own message, which is the change a reader speaks.
    raise(QAccessibleEvent(made, QAccessible::ObjectShow));
}

}  // namespace tallyrow
