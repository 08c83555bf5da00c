/*
 * Saves and restores the window's size and state as one line: "WxH", optionally followed by "
 * maximised" or " full-screen". read_window_memory accepts only that shape. load_window_memory
 * reads the line from the state directory, falling back to an older one. WindowKeeper watches the
 * window's events: ordinary resizes update the remembered normal size, and on close it writes the
 * memory and, once the save succeeds, deletes the old directory's copy.
 */
#include "desktop/geometry.hpp"

#include <charconv>

#include <QEvent>
#include <QWindow>

#include "desktop/log.hpp"
#include "game/store/filestore.hpp"

namespace tallyrow {

namespace {

constexpr int LARGEST = 100000;

std::optional<int> read_length(std::string_view text) {
    // Rejects empty text, more than six characters, and a leading zero, so "0" and "0640" both
    // fail. "100000" passes the length check and the range check; "999999" fails the range.
    if (text.empty() || text.size() > 6 || text.front() == '0') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > LARGEST) return std::nullopt;
    return value;
}

WindowMemory::State state_of(const QWindow& window) {
    const Qt::WindowStates states = window.windowStates();
    // Full screen is checked before maximised, so a window flagged as both is remembered as full
    // screen.
    if (states & Qt::WindowFullScreen) return WindowMemory::State::FullScreen;
    if (states & Qt::WindowMaximized) return WindowMemory::State::Maximised;
    return WindowMemory::State::Normal;
}

}  // namespace

std::string write_window_memory(const WindowMemory& memory) {
    std::string line =
        std::to_string(memory.size.width()) + "x" + std::to_string(memory.size.height());
    if (memory.state == WindowMemory::State::Maximised) line += " maximised";
    if (memory.state == WindowMemory::State::FullScreen) line += " full-screen";
    return line + "\n";
}

std::optional<WindowMemory> read_window_memory(std::string_view text) {
    // Only one trailing newline is dropped. "800x600 maximised\n" gives Maximised at 800 by 600;
    // "800x600 minimised" gives nothing.
    if (text.ends_with('\n')) text.remove_suffix(1);
    WindowMemory memory;
    // The text is split at the first space only, so anything after the state word makes the match
    // fail.
    if (const std::size_t space = text.find(' '); space != std::string_view::npos) {
        const std::string_view state = text.substr(space + 1);
        if (state == "maximised") {
            memory.state = WindowMemory::State::Maximised;
        } else if (state == "full-screen") {
            memory.state = WindowMemory::State::FullScreen;
        } else {
            return std::nullopt;
        }
        text = text.substr(0, space);
    }
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = read_length(text.substr(0, x));
    const auto height = read_length(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    memory.size = QSize(*width, *height);
    return memory;
}

std::optional<WindowMemory> load_window_memory(const std::filesystem::path& state_dir,
                                               const std::optional<std::filesystem::path>& old_dir) {
    std::optional<std::string> text = FileStore::open(state_dir).load(WINDOW_KEY);
    // The old directory is read only when the state directory has no file; a malformed file there
    // does not trigger the fallback.
    if (!text && old_dir) text = FileStore::open(*old_dir).load(WINDOW_KEY);
    if (!text) return std::nullopt;
    auto memory = read_window_memory(*text);
    if (!memory) game_logger()->info("the window file is not one the game wrote: ignored");
    return memory;
}

WindowKeeper::WindowKeeper(QWindow& window, std::filesystem::path state_dir, QSize normal,
                           std::optional<std::filesystem::path> old_dir)
    : window_(window),
      dir_(std::move(state_dir)),
      old_dir_(std::move(old_dir)),
      normal_(normal),
      previous_(normal) {
    window_.installEventFilter(this);
}

WindowMemory WindowKeeper::memory() const {
    WindowMemory memory{normal_, state_of(window_)};
    // The size the window took on when it was maximised is not its ordinary size.
    if (memory.state != WindowMemory::State::Normal && normal_ == window_.size()) {
        memory.size = previous_;
    }
    return memory;
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        const Qt::WindowStates special =
            Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
        // A resize counts only when the window is not maximised, full screen or minimised and its
        // size really changed; previous_ keeps one step of history.
        if (event->type() == QEvent::Resize && !(window_.windowStates() & special) &&
            window_.size() != normal_) {
            previous_ = normal_;
            normal_ = window_.size();
        } else if (event->type() == QEvent::Close) {
            FileStore store = FileStore::open(dir_);
            store.save(WINDOW_KEY, write_window_memory(memory()));
            // The old file is removed only after the save reports no problem, and any removal
            // error is ignored.
            if (!store.problem() && old_dir_) {
                std::error_code ignored;
                std::filesystem::remove(key_file(*old_dir_, WINDOW_KEY), ignored);
            }
        }
    }
    // The event always passes on, so the filter never consumes the window's events.
    return QObject::eventFilter(watched, event);
}

}  // namespace tallyrow
