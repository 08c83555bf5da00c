#!/usr/bin/env bash
# What the running game costs, under Xvfb at its initial 430 × 860: CPU time and wake-ups while
# nothing moves on each screen, the frames and CPU of the idle hint's waves, and the CPU while a
# dragged block makes the row glide. The game is driven with xdotool from a fresh data directory
# (it opens on the menu), and watched from outside:
#   CPU      utime + stime from /proc/PID/stat (all threads, also those that ended; 10 ms ticks)
#   wake-ups the sum of voluntary + involuntary context switches of all threads
#            (/proc/PID/task/*/status): a thread that sleeps and wakes counts one
#   frames   bench/startup/frame_count: the window's DAMAGE reports, one per painted frame
#
#   bench/runtime.sh [--tallyrow PATH] [--seconds S]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tallyrow="$here/../build/release/app/tallyrow"
seconds=10
while [ $# -gt 0 ]; do
  case "$1" in
    --tallyrow) tallyrow="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    *) echo "usage: $0 [--tallyrow PATH] [--seconds S]" >&2; exit 2 ;;
  esac
done
[ -x "$tallyrow" ] || { echo "runtime: no Tallyrow program at $tallyrow" >&2; exit 1; }
for tool in Xvfb xdotool g++; do
  command -v "$tool" >/dev/null || { echo "runtime: $tool missing (scripts/setup)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/tallyrow-runtime-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

g++ -O2 -std=c++20 "$here/startup/frame_count.cpp" -o "$work/frame_count" -lX11 -lXdamage
mkdir -p "$work/home" "$work/data" "$work/run"
chmod 700 "$work/run"
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -br >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$tallyrow" 2>"$work/tallyrow.log" &
game=$!
pids+=("$game")
win=""
for _ in $(seq 100); do
  win="$(xdotool search --pid "$game" --onlyvisible 2>/dev/null | head -n1 || true)"
  [ -n "$win" ] && break
  sleep 0.05
done
[ -n "$win" ] || { echo "runtime: no window" >&2; exit 1; }
sleep 1.5

tick=$(getconf CLK_TCK)
cpu_ns() {  # $1 pid: utime + stime of the whole process, threads that ended included, in ns
  awk -v hz="$tick" '{sub(/.*\) /, ""); printf "%.0f\n", ($12 + $13) * 1e9 / hz}' /proc/"$1"/stat
}
switches() {  # $1 pid: "tid count" per thread, voluntary + involuntary context switches
  local t
  for t in /proc/"$1"/task/*; do
    awk -v t="${t##*/}" '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print t, s + 0}' \
      "$t/status" 2>/dev/null || true
  done
}
# The switches between two snapshots, thread by thread: a thread that started counts from 0, one
# that ended in between (Qt's pooled painting threads expire when unused) is left out.
switch_delta() {
  awk 'FNR == NR {a[$1] = $2; next} {d += $2 - ($1 in a ? a[$1] : 0)} END {print d + 0}' \
    <(echo "$1") <(echo "$2")
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

# measure NAME SECONDS [BUCKET]: the game's CPU and wake-ups and the frames over SECONDS.
measure() {
  local name="$1" secs="$2" bucket="${3:-}"
  local c0 s0 x0 c1 s1 x1 frames
  c0=$(cpu_ns "$game"); s0=$(switches "$game"); x0=$(cpu_ns "$xvfb")
  frames="$("$work/frame_count" "$win" "$secs" $bucket | tr '\n' ' ')"
  c1=$(cpu_ns "$game"); s1=$(switches "$game"); x1=$(cpu_ns "$xvfb")
  awk -v n="$name" -v t="$secs" -v c=$((c1 - c0)) -v s="$(switch_delta "$s0" "$s1")" \
    -v x=$((x1 - x0)) -v f="$frames" \
    'BEGIN {printf "%-28s %5.1f s  cpu %7.1f ms = %5.2f %% of a core  wake-ups %5d  X server %6.1f ms  %s\n",
            n, t, c / 1e6, c / 1e7 / t, s, x / 1e6, f}'
}

# The game opens on the menu (430 × 860: play at 215,370; help, settings, history, statistics
# at x 60, 163, 267, 370, y 522).
measure "menu, idle" "$seconds"
click 60 522; sleep 1
measure "help panel (animated)" "$seconds"
click 390 40; sleep 1
click 163 522; sleep 1
measure "settings panel (preview)" "$seconds"
click 390 40; sleep 1
click 267 522; sleep 1
measure "history panel, idle" "$seconds"
click 390 40; sleep 1
click 370 522; sleep 1
measure "statistics panel, idle" "$seconds"
click 390 40; sleep 1
measure "menu again, idle" "$seconds"

# The board: a fresh game has solved nothing, so the idle hint waves 5 s after the last press and
# then every 10 s, for 1.2 s each time. Watch 24 s in 1-second buckets from the press.
click 215 370
measure "board, hint waves (24 s)" 24 1
sleep 3  # the third wave runs from 25 s to 26.2 s after the press, the fourth from 35 s
measure "board, between waves" 7

# Drag the first digit (133,440) back and forth along the row for 4 s at 60 moves a second: the
# row rearranges at every crossing and the other blocks glide.
drag=(mousemove --window "$win" 133 440 mousedown 1)
for i in $(seq 0 239); do
  x=$(awk -v i="$i" 'BEGIN {p = (i % 60) / 60; d = p < 0.5 ? p * 2 : 2 - p * 2; printf "%d", 133 + d * 170}')
  drag+=(mousemove --window "$win" "$x" 440 sleep 0.0167)
done
drag+=(mouseup 1)
xdotool "${drag[@]}" &
mover=$!
measure "board, dragging (4 s)" 4
wait "$mover" || true
sleep 0.1
measure "board, after the drag" 3
# Minimised across the time the idle hint would wave (5 s after the drag's release, then every
# 10 s): unmapped, as an X11 window manager iconifies a window (Xvfb has no window manager to ask).
xdotool windowunmap --sync "$win"
measure "board, minimised (hint due)" "$seconds"
xdotool windowmap --sync "$win"
sleep 0.5
measure "board, shown again" 3
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
