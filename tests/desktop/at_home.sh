#!/usr/bin/env bash
# The game at home on a desktop, through the real program on a private X server and session bus:
#   portal     with xdg-desktop-portal and its GTK backend on the bus and the desktop set to dark
#              (gsettings on a keyfile backend): the first frame is already dark; a change of the
#              colour scheme while the game runs turns it light and dark again; turning the
#              desktop's animations off reaches the game
#   late       the portal not running when the game starts: the bus starts it for the game's first
#              question, and its changes are followed; a portal that takes over the name later
#              is asked again and followed as well
#   themefile  the same desktop, with a theme file that names "white": white at start and after
#              a change of the desktop's scheme
#   noportal   a bus without a portal: the light palette, with the answer (an error) in before
#              the first frame
#   window     the window's size survives a restart, a damaged window file gives the default
#              430 × 860, a remembered maximised window asks to be maximised again
# Usage: at_home.sh TALLYROW CASE
set -euo pipefail

if [ "${IN_SESSION:-}" != 1 ]; then
  case "$2" in
    noportal)
      # A session bus that knows no services at all, so no portal can be started either.
      conf="$(cd "$(dirname "$0")/.." && pwd)/support/quiet-session-bus.conf"
      IN_SESSION=1 exec dbus-run-session --config-file="$conf" -- "$0" "$@" ;;
    *) IN_SESSION=1 exec dbus-run-session -- "$0" "$@" ;;
  esac
fi

bin="$1"
case_name="$2"
for tool in Xvfb dbus-run-session dbus-update-activation-environment xdotool xwininfo xprop \
  gdbus gsettings import; do
  command -v "$tool" >/dev/null || { echo "at_home: $tool is missing (scripts/setup --test)" >&2; exit 1; }
done

scratch=$(mktemp -d)
pids=()
# The process that owns a name on the bus, or nothing.
owner_pid() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null |
    grep -o '[0-9]\+,' | tr -d , || true
}
cleanup() {
  # The portals the bus started end with it; the document portal's file system in the runtime
  # directory goes first, so that the directory can be removed.
  local name pid
  for name in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.gtk \
    org.freedesktop.portal.Documents; do
    pid=$(owner_pid "$name")
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  fusermount3 -u -z "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "at_home $case_name: $*" >&2
  for log in "$scratch"/*.log; do
    [ -e "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }
  done
  exit 1
}

# Polls `condition` (a shell command) every 50 ms until it holds or `seconds` pass.
wait_for() {
  local seconds="$1"; shift
  local deadline=$((SECONDS + seconds))
  until eval "$*"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_RUNTIME_DIR="$scratch/run"
export XDG_CONFIG_HOME="$scratch/home/config" GSETTINGS_BACKEND=keyfile XDG_CURRENT_DESKTOP=GNOME
export SPDLOG_LEVEL=debug TALLYROW_LOG_STYLE=never QT_QPA_PLATFORM=xcb
unset XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID WAYLAND_DISPLAY TALLYROW_ANIMATIONS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/tallyrow" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
wait_for 20 '[ -s "$scratch/display" ]' || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$scratch/display")"
wait_for 10 'xdotool getdisplaygeometry >/dev/null 2>&1' || fail "Xvfb on $DISPLAY does not answer"
# The portals the bus starts see this desktop: its display and its settings.
dbus-update-activation-environment DISPLAY HOME XDG_DATA_HOME XDG_RUNTIME_DIR XDG_CONFIG_HOME \
  GSETTINGS_BACKEND XDG_CURRENT_DESKTOP

read_setting() {
  gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.portal.Settings.Read "$1" "$2" 2>/dev/null
}
# Starts the portal as a desktop session has it running, and waits until it serves `scheme`.
start_portal() {
  local scheme="$1"
  wait_for 60 "read_setting org.freedesktop.appearance color-scheme | grep -q 'uint32 $scheme'" ||
    fail "the portal does not serve colour scheme $scheme"
}
# Sets a desktop setting and waits until the portal serves it.
set_desktop() {
  local key="$1" value="$2" served="$3" namespace="${4:-org.freedesktop.appearance}"
  gsettings set org.gnome.desktop.interface "$key" "$value"
  wait_for 20 "read_setting $namespace $key | grep -q '$served'" ||
    fail "the portal does not serve $key $value"
}

game_log="$scratch/game.log"
start_game() {
  "$bin" >"$game_log" 2>&1 &
  game=$!
  pids+=("$game")
  wait_for 30 'win=$(xdotool search --onlyvisible --pid "$game" --name "^Tallyrow$" 2>/dev/null | head -n 1); [ -n "$win" ]' ||
    fail "no window"
  wait_for 30 'grep -q "first frame painted" "$game_log"' || fail "no first frame"
}
# The colour of the window's top-left corner, where the window colour shows on every screen.
corner() { import -window "$win" -crop 1x1+2+2 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
expect_colour() {
  local colour="$1" what="$2"
  wait_for 20 '[ "$(corner)" = "$colour" ]' || fail "$what: the window shows $(corner), not $colour"
}
# The line number of the first log line matching `pattern`, or 0.
line_of() { grep -n -m1 "$1" "$game_log" | cut -d: -f1 || true; }
log_has_after() {  # pattern, line: the pattern appears after that line of the log
  awk -v from="$2" -v p="$1" 'NR > from && index($0, p) {found = 1} END {exit !found}' "$game_log"
}
stop_game() {
  xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+q
  wait_for 20 '! kill -0 "$game" 2>/dev/null' || fail "the game did not end on Ctrl+Q"
  wait "$game" || fail "the game ended with status $?"
}

AUTUMN="#E7E9DC" DARK="#423D43" WHITE="#FFFFFF"

case "$case_name" in
  portal)
    set_desktop color-scheme prefer-dark "uint32 1"
    start_portal 1
    start_game
    expect_colour "$DARK" "a dark desktop"
    scheme=$(line_of "desktop settings: colour scheme dark")
    first=$(line_of "first frame painted")
    [ -n "$scheme" ] && [ "$scheme" -lt "$first" ] || fail "the first frame came before the scheme"
    grep -q "desktop settings read before the first frame" "$game_log" || fail "not read at start"
    # Live: light, then dark again, while the game runs.
    set_desktop color-scheme default "uint32 0"
    expect_colour "$AUTUMN" "no preference"
    set_desktop color-scheme prefer-light "uint32 2"
    expect_colour "$AUTUMN" "prefers light"
    set_desktop color-scheme prefer-dark "uint32 1"
    expect_colour "$DARK" "prefers dark again"
    mark=$(wc -l <"$game_log")
    set_desktop enable-animations false "false" org.gnome.desktop.interface
    wait_for 20 'log_has_after "desktop settings: fewer animations" "$mark"' ||
      fail "the game did not hear of fewer animations"
    stop_game
    ;;
  late)
    # Set while no portal runs: only the game's question starts it.
    gsettings set org.gnome.desktop.interface color-scheme prefer-dark
    [ -z "$(owner_pid org.freedesktop.portal.Desktop)" ] || fail "a portal runs before the game"
    start_game
    expect_colour "$DARK" "a dark desktop whose portal the game's question started"
    set_desktop color-scheme default "uint32 0"
    expect_colour "$AUTUMN" "no preference, from the portal the game started"
    set_desktop color-scheme prefer-dark "uint32 1"
    expect_colour "$DARK" "prefers dark again"
    # The portal ends; the desktop changes while none runs; the next one is asked again.
    portal=$(owner_pid org.freedesktop.portal.Desktop)
    kill "$portal"
    wait_for 20 '[ -z "$(owner_pid org.freedesktop.portal.Desktop)" ]' || fail "the portal did not end"
    gsettings set org.gnome.desktop.interface color-scheme default
    start_portal 0
    expect_colour "$AUTUMN" "the scheme of the portal that took over"
    set_desktop color-scheme prefer-dark "uint32 1"
    expect_colour "$DARK" "a change from the portal that took over"
    stop_game
    ;;
  themefile)
    printf white >"$XDG_DATA_HOME/tallyrow/theme"
    set_desktop color-scheme prefer-dark "uint32 1"
    start_portal 1
    start_game
    expect_colour "$WHITE" "a chosen theme on a dark desktop"
    mark=$(wc -l <"$game_log")
    set_desktop color-scheme default "uint32 0"
    wait_for 20 'log_has_after "desktop settings: colour scheme light" "$mark"' ||
      fail "the game did not hear of the change"
    [ "$(corner)" = "$WHITE" ] || fail "the chosen theme gave way to the desktop's: $(corner)"
    stop_game
    [ "$(cat "$XDG_DATA_HOME/tallyrow/theme")" = white ] || fail "the theme file changed"
    ;;
  noportal)
    start_game
    expect_colour "$AUTUMN" "no portal"
    grep -q "desktop settings: no org.freedesktop.appearance color-scheme" "$game_log" ||
      fail "the missing portal was not noticed"
    grep -q "desktop settings read before the first frame" "$game_log" ||
      fail "the game waited for a portal that is not there"
    stop_game
    ;;
  window)
    # The window's size belongs to this machine: it is kept with its state, not its data.
    window_file="${XDG_STATE_HOME:-$HOME/.local/state}/tallyrow/window"
    mkdir -p "$(dirname "$window_file")"
    size_of() { xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
    start_game
    [ "$(size_of)" = 430x860 ] || fail "the first window is $(size_of), not 430x860"
    xdotool windowsize --sync "$win" 600 700
    wait_for 10 '[ "$(size_of)" = 600x700 ]' || fail "the window did not take 600x700"
    stop_game
    [ "$(cat "$window_file")" = 600x700 ] || fail "the window file holds '$(cat "$window_file")'"
    start_game
    [ "$(size_of)" = 600x700 ] || fail "the window came back at $(size_of), not 600x700"
    stop_game
    # Damaged: ignored, and replaced at the next close.
    printf 'sideways\n' >"$window_file"
    start_game
    [ "$(size_of)" = 430x860 ] || fail "a damaged window file gave $(size_of)"
    stop_game
    [ "$(cat "$window_file")" = 430x860 ] || fail "the damaged file was not replaced"
    # Maximised: the window asks the window manager for it before it is mapped.
    printf '500x600 maximised\n' >"$window_file"
    start_game
    xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT ||
      fail "the window did not ask to be maximised: $(xprop -id "$win" _NET_WM_STATE)"
    stop_game
    [ "$(cat "$window_file")" = "500x600 maximised" ] ||
      fail "the window file holds '$(cat "$window_file")' after a maximised run"
    # Larger than the screen: clamped to it.
    printf '5000x5000\n' >"$window_file"
    start_game
    [ "$(size_of)" = 1280x1024 ] || fail "a window larger than the screen opened at $(size_of)"
    stop_game
    ;;
  *) fail "no case $case_name" ;;
esac
echo "at_home $case_name: passed"
