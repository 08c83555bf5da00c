#!/usr/bin/env bash
# Start-up time and memory of Tallyrow beside the closest peer, Keen from Debian's sgt-puzzles,
# under Xvfb. Both are started the same way and watched from outside by bench/startup/first_paint:
# exec to the first mapped window, exec to the first painted window (the window's pixels are no
# longer one colour), the program's CPU time up to then, and its peak resident memory 2 s after
# the start, with its proportional and its private anonymous share. Runs alternate between the
# two programs (and their order alternates), after one discarded warm-up run of each.
#
#   bench/startup.sh [--runs N] [--tallyrow PATH] [--lang LOCALE] [--peer PATH] [--portal on|off]
#
# Default PATH: the release build in build/release (cmake --preset release). Both programs get the
# same fresh HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR and one D-Bus session bus, as on a desktop
# (without a session bus GLib spends seconds trying to start one, which no desktop does).
# --lang sets LANG for both (for example de_DE.UTF-8: Tallyrow then starts in German, from its
# catalogues, whether or not that locale was generated); without it they run with LANG=C.UTF-8.
# --peer runs another program in Keen's place, for example an earlier build of Tallyrow (its
# figures are then in the Keen column).
# --portal on starts the desktop's settings portal (xdg-desktop-portal with its GTK backend) on the
# bus before the runs, as a desktop session has it running; --portal off runs on a bus that has no
# services to start, so there is no portal at all. Without it the bus starts the portal when a
# program first asks for it (the warm-up run).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
runs=11
lang=C.UTF-8
peer=""
portal=""
tallyrow="$here/../build/release/app/tallyrow"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --tallyrow) tallyrow="$2"; shift 2 ;;
    --lang) lang="$2"; shift 2 ;;
    --peer) peer="$2"; shift 2 ;;
    --portal) portal="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--tallyrow PATH] [--lang LOCALE] [--peer PATH] [--portal on|off]" >&2; exit 2 ;;
  esac
done
[ -x "$tallyrow" ] || { echo "startup: no Tallyrow program at $tallyrow (build the release preset)" >&2; exit 1; }
keen="${peer:-/usr/games/sgt-keen}"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
need=()
[ -x "$keen" ] || need+=(sgt-puzzles)
[ -f /usr/include/X11/extensions/Xdamage.h ] || need+=(libxdamage-dev)
[ -f /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v dbus-run-session >/dev/null || need+=(dbus-daemon)
if [ ${#need[@]} -gt 0 ]; then
  echo "startup: installing ${need[*]}" >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}" >&2
fi

work="$(mktemp -d /tmp/tallyrow-startup-XXXXXX)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

probe="$work/first_paint"
g++ -O2 -std=c++20 "$here/startup/first_paint.cpp" -o "$probe" -lX11 -lXdamage

mkdir -p "$work/home" "$work/data" "$work/run"
chmod 700 "$work/run"
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -br >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
display=":$(head -n1 "$work/display")"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "tallyrow: $tallyrow (LANG=$lang)"
echo "keen:     $keen ($(dpkg-query -W -f='${Version}' sgt-puzzles))"

unset LANGUAGE LC_ALL LC_MESSAGES
export LANG="$lang"
export DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
export PROBE="$probe" TALLYROW="$tallyrow" KEEN="$keen" RUNS="$runs" OUT="$work/runs.txt"
bus_config=()
if [ "$portal" = off ]; then
  bus_config=(--config-file="$(cd "$(dirname "$0")/.." && pwd)/tests/support/quiet-session-bus.conf")
fi
echo "portal:   ${portal:-started by the first program that asks}"
export PORTAL="$portal"
dbus-run-session "${bus_config[@]}" -- bash -c '
  if [ "$PORTAL" = on ]; then
    # The GTK backend needs the display, and serves only a GNOME session.
    dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR XDG_CURRENT_DESKTOP=GNOME
    for _ in $(seq 600); do
      gdbus call --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop --method org.freedesktop.portal.Settings.Read \
        org.freedesktop.appearance color-scheme >/dev/null 2>&1 && break
      sleep 0.1
    done
  fi
  one() {
    local name="$1" prog="$2"
    local line
    line="$("$PROBE" --hold 2 -- "$prog" 2>/dev/null)" || true
    echo "$name $line" >>"$OUT"
  }
  # Warm-up: the file caches, and the accessibility bus that a desktop has already running.
  "$PROBE" --hold 2 -- "$TALLYROW" >/dev/null 2>&1 || true
  "$PROBE" --hold 2 -- "$KEEN" >/dev/null 2>&1 || true
  for i in $(seq "$RUNS"); do
    if [ $((i % 2)) -eq 1 ]; then one tallyrow "$TALLYROW"; one keen "$KEEN";
    else one keen "$KEEN"; one tallyrow "$TALLYROW"; fi
  done
' 2>/dev/null

echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work/runs.txt" <<'EOF'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, *pairs = line.split()
    rows.setdefault(name, []).append({k: float(v) for k, v in (p.split("=") for p in pairs)})
keys = [("painted_ms", "first painted window, ms"), ("mapped_ms", "first mapped window, ms"),
        ("cpu_ms", "CPU time to first paint, ms"), ("hwm_kib", "peak RSS at 2 s, MiB"),
        ("pss_kib", "PSS at 2 s, MiB"), ("anon_kib", "private anonymous at 2 s, MiB")]
def col(name, k):
    v = [r[k] for r in rows.get(name, []) if r.get(k, -1) >= 0]
    return [x / 1024 for x in v] if k.endswith("kib") else v
print()
for name in ("tallyrow", "keen"):
    print(f"{name} runs:", " ".join(f"{r.get('painted_ms', -1):.0f}" for r in rows.get(name, [])), "(painted, ms)")
print()
print(f"{'median of ' + str(len(rows.get('tallyrow', []))) + ' runs':32} {'Tallyrow':>9} {'Keen':>9} {'ratio':>6}")
for k, label in keys:
    t, s = col("tallyrow", k), col("keen", k)
    if not t or not s:
        continue
    mt, ms = statistics.median(t), statistics.median(s)
    digits = 2 if k.endswith("kib") else 1  # memory to 10 KiB: bounds are a few tenths of a MiB
    print(f"{label:32} {mt:9.{digits}f} {ms:9.{digits}f} {mt / ms:6.2f}")
EOF
