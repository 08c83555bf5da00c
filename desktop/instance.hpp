#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

class QWindow;

namespace tallyrow {

// What a launcher hands along so that the window may take the focus: the Wayland activation
// token, or on X11 the startup notification id. Empty when it gave none.
struct Activation {
    std::string token;
    // The X11 startup notification id, whose sequence the game completes for a launch it takes
    // over; empty when the launcher gave none.
    std::string startup_id;
};

// The longest activation token or startup id taken from a launcher. Real ones are a few dozen
// characters; a longer one is ignored rather than sent to the display, bit by bit.
inline constexpr std::size_t MAX_ACTIVATION_BYTES = 512;
// The longest link a launch may hand over. The longest share code the game writes is 72
// characters (five digits, a 64-bit target, sixteen operators and a 32-bit time), and its link
// adds the web address; anything near this bound is no link to a puzzle.
inline constexpr std::size_t MAX_LINK_BYTES = 2048;
// The game opens one link, as it reads one argument; an Open call may carry a few (the first is
// opened), which together stay within MAX_LINK_BYTES.
inline constexpr std::size_t MAX_OPEN_LINKS = 8;
// The most entries of a launcher's platform data that are looked at: launchers send two or three.
inline constexpr std::size_t MAX_PLATFORM_ENTRIES = 32;

// Whether `token` may be an activation token or a startup id: 1 to MAX_ACTIVATION_BYTES of
// printable ASCII, as launchers make them.
bool usable_activation(std::string_view token);

// What the running game does when a later launch reaches it.
struct InstanceHandlers {
    std::function<void(const std::string& link, const Activation&)> open;
    std::function<void(const Activation&)> activate;
};

// How a launch went on the session bus.
enum class Claim {
    First,       // this process owns the name and answers later launches
    HandedOver,  // another game runs: it took this launch's link (or was raised)
    Alone,       // no bus, or the bus refused: this process runs on its own
    NoAnswer,    // another process owns the name but did not answer in time
};

// The object path that belongs to an application identifier: "/" and the identifier with its
// dots as slashes and its hyphens as underscores.
QString object_path_for(const QString& id);

// One game per desktop session. The first launch owns the well-known name `id` and exports
// org.freedesktop.Application at object_path_for(id); a later launch finds the name taken and
// hands its link over with Open (or calls Activate without one). The exported object lives as
// long as this does.
class SingleInstance {
  public:
    SingleInstance(QString id, InstanceHandlers handlers);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Asks the session bus for the name; when another process holds it, hands `link` to that
    // process. Logs at debug level which way it went. Needs no application object: a launch
    // that hands over never starts the toolkit's GUI, so it works without a display.
    Claim claim(const std::optional<std::string>& link);

    // Why the last claim did not end in First or HandedOver, in a few words; empty otherwise.
    const std::string& reason() const { return reason_; }

  private:
    class Service;

    QString id_;
    QString path_;
    std::unique_ptr<Service> service_;
    bool registered_ = false;
    std::string reason_;
};

// Shows the window if it was minimised, raises it and asks for the focus; on Wayland with the
// launcher's token, which the compositor wants before it lets a window take the focus; on X11
// with the launch's time stamp, after completing the launcher's startup notification.
void bring_to_front(QWindow& window, const Activation& activation);

}  // namespace tallyrow
