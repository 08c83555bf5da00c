#!/usr/bin/env bash
# What the accessibility tree costs a screen-reader user: the game under Xvfb with a history of
# ENTRIES entries, its history and statistics panels opened and closed with keys, once with nobody
# listening on the accessibility bus, once with an AT-SPI client (pyatspi) that reads every
# event's source name and role, and once with one that reads of each source what a screen reader
# asks for (states, description, parent, index, relations, the character at a text's caret). Figures: the game's CPU time per opening and closing, and for the client how
# long after the key it heard the last event (bench/a11y_cost.py).
# --modes "quiet keys events listen" also runs the clients in between, which split what the
# listening client costs into the bridge's key forwarding, the events sent and the client's reads.
#
#   bench/a11y_cost.sh [--tallyrow PATH] [--write-history PATH] [--entries N] [--cycles N]
#                      [--modes "MODE..."] [--panels "history statistics"]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/release"
tallyrow="$build/app/tallyrow"
write_history="$build/tests/a11y/a11y_write_history"
entries=1000
cycles=5
modes="quiet listen reader"
panels="history statistics"
while [ $# -gt 0 ]; do
  case "$1" in
    --tallyrow) tallyrow="$2"; shift 2 ;;
    --write-history) write_history="$2"; shift 2 ;;
    --entries) entries="$2"; shift 2 ;;
    --cycles) cycles="$2"; shift 2 ;;
    --modes) modes="$2"; shift 2 ;;
    --panels) panels="$2"; shift 2 ;;
    *) echo "usage: $0 [--tallyrow PATH] [--write-history PATH] [--entries N] [--cycles N]" \
         "[--modes \"MODE...\"] [--panels \"PANEL...\"]" >&2
       exit 2 ;;
  esac
done
[ -x "$tallyrow" ] || { echo "a11y_cost: no Tallyrow program at $tallyrow" >&2; exit 1; }
[ -x "$write_history" ] || { echo "a11y_cost: no history writer at $write_history" >&2; exit 1; }
for tool in Xvfb xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "a11y_cost: $tool missing (scripts/setup)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/tallyrow-a11y-cost-XXXXXX)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3<>"$work/display"
# -noreset: a client connecting while the server resets after its last client left is dropped.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM QT_ACCESSIBILITY
export DISPLAY=":$(head -n1 "$work/display")"
for panel in $panels; do
for mode in $modes; do
  rm -rf "$work/home" "$work/data" "$work/run"
  mkdir -p "$work/home" "$work/data/tallyrow" "$work/run"
  chmod 700 "$work/run"
  "$write_history" "$entries" "$(( $(date +%s) - 3600 ))" >"$work/data/tallyrow/history"
  HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    dbus-run-session -- /usr/bin/python3 "$here/a11y_cost.py" "$tallyrow" "$cycles" "$mode" \
    "$panel"
done
done
