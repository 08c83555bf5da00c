#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QSize>

class QWindow;

namespace tallyrow {

// The window as the player left it: its ordinary size, and whether it was maximised or full
// screen. Kept in the file "window" of the state directory (it belongs to this machine's screen,
// not to the data folder another machine shares) as one line, for example "600x900",
// "600x900 maximised" or "600x900 full-screen"; the game documents never read it.
struct WindowMemory {
    enum class State { Normal, Maximised, FullScreen };
    QSize size;
    State state = State::Normal;

    friend bool operator==(const WindowMemory&, const WindowMemory&) = default;
};

inline constexpr std::string_view WINDOW_KEY = "tallyrow/window";

// The line for the file (with its line end), and the memory it holds: none for anything else
// (a damaged or hand-made file, a size of 0 or beyond 100000 pixels).
std::string write_window_memory(const WindowMemory& memory);
std::optional<WindowMemory> read_window_memory(std::string_view text);

// The memory kept in `state_dir`; where there is none yet, the one older versions kept in
// `old_dir` (the data directory), or none.
std::optional<WindowMemory> load_window_memory(
    const std::filesystem::path& state_dir,
    const std::optional<std::filesystem::path>& old_dir = std::nullopt);

// Watches the window for its ordinary size and its state, and keeps them in `state_dir` when the
// window closes, through the store's safe save (a temporary file renamed over the old one); once
// kept there, the older versions' file in `old_dir` goes.
class WindowKeeper final : public QObject {
  public:
    // `normal`: the ordinary size the window opened with.
    WindowKeeper(QWindow& window, std::filesystem::path state_dir, QSize normal,
                 std::optional<std::filesystem::path> old_dir = std::nullopt);

    // What would be kept now.
    WindowMemory memory() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWindow& window_;
    std::filesystem::path dir_;
    std::optional<std::filesystem::path> old_dir_;
    QSize normal_;    // the latest ordinary size
    QSize previous_;  // the one before: a resize to the maximised size may come before the state
};

}  // namespace tallyrow
