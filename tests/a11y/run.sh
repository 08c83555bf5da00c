#!/usr/bin/env bash
# Runs the screen-reader test: the real game under its own X server (Xvfb), its own session bus
# (dbus-run-session) and the desktop's accessibility bus (at-spi2-core), read and driven by an
# AT-SPI client (Debian's pyatspi, which belongs to /usr/bin/python3), or with `orca_speech.py`
# listened to by Debian's screen reader, Orca.
#
#   tests/a11y/run.sh PATH-TO-TALLYROW PATH-TO-WRITE-HISTORY [screen_reader.py|orca_speech.py]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
game="${1:?usage: $0 PATH-TO-TALLYROW PATH-TO-WRITE-HISTORY}"
write_history="${2:?usage: $0 PATH-TO-TALLYROW PATH-TO-WRITE-HISTORY}"
[ -x "$game" ] || { echo "a11y: no program at $game" >&2; exit 1; }
[ -x "$write_history" ] || { echo "a11y: no program at $write_history" >&2; exit 1; }
client="${3:-screen_reader.py}"
[ -f "$here/$client" ] || { echo "a11y: no client $here/$client" >&2; exit 1; }
[ "$client" != orca_speech.py ] || command -v orca >/dev/null \
  || { echo "a11y: orca missing (scripts/setup --test installs it)" >&2; exit 1; }
for tool in Xvfb dbus-run-session xdotool /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "a11y: $tool missing (scripts/setup installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null \
  || { echo "a11y: python3-pyatspi missing (scripts/setup installs it)" >&2; exit 1; }

work="$(mktemp -d /tmp/tallyrow-a11y-XXXXXX)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/data/tallyrow" "$work/run"
chmod 700 "$work/run"
# A history longer than the panel shows, its last entry an hour ago.
export HISTORY_ENTRIES=40
"$write_history" "$HISTORY_ENTRIES" "$(( $(date +%s) - 3600 ))" >"$work/data/tallyrow/history"
exec 3<>"$work/display"
# -noreset: a client connecting while the server resets after its last client left is dropped.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
# Xvfb writes its display number once it accepts clients.
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "a11y: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

# Nothing of the caller's desktop: a fresh home, data directory, runtime directory and buses.
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM QT_ACCESSIBILITY
export DISPLAY=":$(head -n1 "$work/display")" HOME="$work/home" XDG_DATA_HOME="$work/data" \
  XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export TALLYROW="$game"
# The server must take clients before anything connects to it.
for _ in $(seq 200); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
xdotool getdisplaygeometry >/dev/null || { echo "a11y: $DISPLAY takes no clients" >&2; exit 1; }
status=0
dbus-run-session -- /usr/bin/python3 "$here/$client" || status=$?
if [ "$status" -ne 0 ]; then
  kill -0 "$xvfb_pid" 2>/dev/null || echo "a11y: the X server $DISPLAY had ended" >&2
  echo "a11y: X server log:" >&2
  cat "$work/xvfb.log" >&2
fi
exit "$status"
