/*
 * Speaks the X11 startup-notification and window-activation protocols directly over xcb. Most
 * helpers use the toolkit's own X connection when the GUI runs on X11. The own-launch completion
 * opens and closes a separate connection instead. Atoms are interned with a blocking round trip on
 * every call. Messages are client-message events sent to the root window of the first screen.
 */
#include "desktop/startup.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>

#include "desktop/instance.hpp"
#include "desktop/log.hpp"

namespace tallyrow {

namespace {

xcb_connection_t* x11_connection() {
    // Without a GUI application, or on a platform other than X11 (where the native interface is
    // null), everything here does nothing.
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // Passing 0 for only_if_exists creates the atom if the server lacks it. A failed request gives
    // a null reply and yields NONE, and the reply must be freed with free().
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

xcb_window_t root_of(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t{XCB_WINDOW_NONE};
}

// A value in the message's key=value form: quoted, with quotes and backslashes escaped.
std::string quoted(std::string_view value) {
    // For example, a"b\c becomes "a\"b\\c".
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Sends "remove" for `startup_id` over `connection`.
void send_remove(xcb_connection_t* connection, const std::string& startup_id) {
    const xcb_window_t root = root_of(connection);
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    if (root == XCB_WINDOW_NONE || begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) return;
    // The message travels in pieces of 20 bytes from a window of the sender's own, the first
    // piece marked as the beginning, and ends with a zero byte.
    const xcb_window_t sender = xcb_generate_id(connection);
    // A 1×1 input-only window placed off-screen, used only as the sender of the pieces.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, root, -100, -100, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    std::string message = "remove: ID=" + quoted(startup_id);
    message += '\0';
    // For example, the id "abc" gives "remove: ID=\"abc\"" plus the zero byte: 17 bytes, one
    // piece. A 20-character id gives 11 + 22 + 1 = 34 bytes, sent as pieces at offsets 0 and 20,
    // the second 14 bytes long. The event is zero-filled, so the rest of that piece is zeros.
    for (std::size_t offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        const std::size_t length = std::min<std::size_t>(20, message.size() - offset);
        std::memcpy(event.data.data8, message.data() + offset, length);
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
    // Requests are queued in order, so the window is destroyed only after its events have been
    // sent.
    xcb_destroy_window(connection, sender);
    xcb_flush(connection);
    game_logger()->debug("startup notification {} completed", startup_id);
}

}  // namespace

std::optional<uint32_t> startup_time(const std::string& startup_id) {
    // The last "_TIME" counts: "x_TIME123" gives 123. "x_TIME", "x_TIME12a" and a value above the
    // uint32 range all give none.
    const std::size_t at = startup_id.rfind("_TIME");
    if (at == std::string::npos) return std::nullopt;
    const char* begin = startup_id.data() + at + 5;
    const char* end = startup_id.data() + startup_id.size();
    uint32_t time = 0;
    const auto [stop, error] = std::from_chars(begin, end, time);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return time;
}

void complete_startup(const std::string& startup_id) {
    xcb_connection_t* connection = x11_connection();
    if (connection && usable_activation(startup_id)) send_remove(connection, startup_id);
}

void complete_own_startup() {
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    const char* display = std::getenv("DISPLAY");
    // Empty values are treated like unset ones.
    if (!id || !*id || !display || !*display) return;
    if (!usable_activation(id)) return;
    // xcb_connect always returns a connection object, even on failure, so it is disconnected on
    // both paths.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection)) {
        send_remove(connection, id);
        // A round trip, so that the server has handled the messages before the connection goes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

bool activate_at(QWindow& window, uint32_t time) {
    xcb_connection_t* connection = x11_connection();
    if (!connection) return false;
    const xcb_window_t root = root_of(connection);
    const xcb_atom_t active = atom(connection, "_NET_ACTIVE_WINDOW");
    if (root == XCB_WINDOW_NONE || active == XCB_ATOM_NONE) return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // winId() creates the native window if it does not exist yet.
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = active;
    event.data.data32[0] = 1;  // the request comes from an application
    event.data.data32[1] = time;
    // This is the requester's currently active window, with none given.
    event.data.data32[2] = XCB_WINDOW_NONE;
    // Under EWMH, the window manager hears this root-window message only through these two masks.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    // Flushed at once, so the request does not wait for the event loop. True means only that it
    // was sent.
    xcb_flush(connection);
    return true;
}

}  // namespace tallyrow
