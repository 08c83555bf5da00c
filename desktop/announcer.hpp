#pragma once

#include <QAccessible>
#include <QString>

class QAccessibleInterface;

namespace tallyrow {

// The window's status line for assistive technology: a status bar, last among the window's
// children from the first thing said on, that holds the latest thing the game said as a
// notification. Each new sentence is a new notification that comes to show, which is what screen
// readers speak at once wherever the focus is (Orca speaks a notification on its "showing" change,
// and without "notification" in front when it stands in a status bar); a reader's "read the status
// bar" repeats it.
class Announcer {
  public:
    // `window` is the window's accessible interface, which owns this and outlives it.
    explicit Announcer(QAccessibleInterface& window);
    ~Announcer();
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // The status bar, once something was said; none before.
    QAccessibleInterface* status() const;
    // Replaces what the status line holds and tells clients, through `raise`.
    void say(const QString& text, void (*raise)(QAccessibleEvent&&));

  private:
    QAccessible::Id status_ = 0;
    QAccessible::Id message_ = 0;
};

}  // namespace tallyrow
