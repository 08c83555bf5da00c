#!/usr/bin/env bash
# One game per desktop session, through the real program on a private X server and session bus:
#   handover  a second launch with a link exits 0 and the running game saves the linked puzzle
#             with its time to beat; one window throughout; the window carries its icon
#   activate  a second launch without an argument exits 0 and raises the first
#   nobus     without a session bus a second copy on the same files refuses to start: it says
#             so, exits non-zero and changes no file; one window
#   refused   the same on a bus that refuses the name
#   stopped   a second launch with a link while the game is stopped (SIGSTOP): no second game,
#             non-zero exit, the message on stderr and in a real notification daemon on the
#             test's own bus, files unchanged; resumed, the game opens neither that late link nor
#             that of a launch on other files that gave up and plays on
#   elsewhere a launch on this session while a game of another session (here: one without a bus)
#             plays on the same files: it refuses, with "Tallyrow is already running" in the
#             notification daemon, and ends its own X11 startup sequence
#   startup   a launch with an X11 startup id handed over: the running game completes the
#             launcher's startup sequence ("remove") and asks to be activated at the launch's time
#   desktop   a tallyrow: link opened the way the desktop opens it (gio, through the desktop entry)
#             while the game runs goes to the running game
# Usage: single_instance.sh TALLYROW CASE APPLICATION-ID [DESKTOP-ENTRY]
set -euo pipefail

# Each case runs inside its own session bus (or none): start it before anything else.
if [ "${IN_SESSION:-}" != 1 ]; then
  case "$2" in
    desktop)
      IN_SESSION=1 exec dbus-run-session -- "$0" "$@" ;;
    handover | activate | stopped | startup | elsewhere)
      # A bus that starts no services: a desktop portal started for the game's colour scheme
      # would outlive the case, and its activations come and go while a game is stopped.
      IN_SESSION=1 exec dbus-run-session \
        --config-file="$(cd "$(dirname "$0")/.." && pwd)/support/quiet-session-bus.conf" -- "$0" "$@" ;;
    refused)
      conf=$(mktemp)
      cat >"$conf" <<'EOF2'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <deny own="*"/>
  </policy>
</busconfig>
EOF2
      IN_SESSION=1 REFUSING_CONF="$conf" exec dbus-run-session --config-file="$conf" -- "$0" "$@" ;;
  esac
fi

bin="$1"
case_name="$2"
app_id="$3"
entry="${4:-}"
object_path="/${app_id//./\/}"
object_path="${object_path//-/_}"
for tool in Xvfb dbus-run-session xdotool xprop xwininfo gdbus; do
  command -v "$tool" >/dev/null || { echo "single_instance: $tool is missing (scripts/setup)" >&2; exit 1; }
done

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch" ${REFUSING_CONF:+"$REFUSING_CONF"}
}
trap cleanup EXIT
fail() {
  echo "single_instance $case_name: $*" >&2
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
export SPDLOG_LEVEL=debug TALLYROW_LOG_STYLE=never QT_QPA_PLATFORM=xcb
unset XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A private X server; it writes the display number it chose once it is ready. It must not reset
# when its last client leaves: a game connecting while it resets (after one of the window
# searches below, say) is dropped.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
wait_for 20 '[ -s "$scratch/display" ]' || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$scratch/display")"
# The number is written as the server starts listening; ask it something before any game needs it.
wait_for 10 'xdotool getdisplaygeometry >/dev/null 2>&1' || fail "Xvfb on $DISPLAY does not answer"

document="$XDG_DATA_HOME/tallyrow/game"
# 4 2 7 1 = 35 with 42 seconds to beat.
link="https://example.org/#$(printf '4271=35~42' | base64 | tr '+/' '-_' | tr -d '=')"

visible_windows() { xdotool search --onlyvisible --name '^Tallyrow$' 2>/dev/null | sort -u; }
window_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Tallyrow$' 2>/dev/null | sed -n 1p; }
# The topmost mapped game window (xwininfo lists the root's children from the top of the stack).
top_window() {
  local id
  for id in $(xwininfo -root -children | grep -oE '0x[0-9a-f]+ "Tallyrow"' | cut -d' ' -f1); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
      echo "$((id))"
      return
    fi
  done
}
# Starts a copy of the game in the background with its log in $scratch/$1.log; its pid in $started.
start_game() {
  local name="$1"; shift
  "$bin" "$@" >"$scratch/$name.log" 2>&1 &
  started=$!
  pids+=("$started")
}
# Runs a launch that must hand over and end: exit status 0, no window, and its time on stdout.
hand_over() {
  local name="$1"; shift
  local begin end status=0
  begin=$(date +%s%N)
  timeout 20 "$bin" "$@" >"$scratch/$name.log" 2>&1 || status=$?
  end=$(date +%s%N)
  [ "$status" -eq 0 ] || fail "the launch '$name' exited with status $status"
  grep -q "handed to the running game" "$scratch/$name.log" ||
    fail "the launch '$name' did not hand over"
  ! grep -q "first frame painted" "$scratch/$name.log" || fail "the launch '$name' drew a window"
  echo "single_instance: '$name' handed over and ended in $(((end - begin) / 1000000)) ms"
}

# Every file in the data directory with its checksum: what a refused launch must leave as it was.
files_state() { (cd "$XDG_DATA_HOME/tallyrow" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
# Runs a launch that must refuse to start beside a running game: non-zero status, `message` in its
# log, no window, and not one file changed.
refused_launch() {
  local name="$1" message="$2"; shift 2
  local before status=0
  before=$(files_state)
  timeout 30 "$bin" "$@" >"$scratch/$name.log" 2>&1 || status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] ||
    fail "the launch '$name' exited with status $status"
  grep -q "$message" "$scratch/$name.log" || fail "the launch '$name' did not say '$message'"
  ! grep -q "first frame painted" "$scratch/$name.log" || fail "the launch '$name' drew a window"
  [ "$(files_state)" = "$before" ] || fail "the launch '$name' changed the files"
}

# A real notification daemon on this test's bus (it needs the display), and a log of every
# notification sent to it in $scratch/monitor.log.
start_notification_daemon() {
  local daemon=/usr/lib/notification-daemon/notification-daemon
  [ -x "$daemon" ] || fail "notification-daemon is missing (scripts/setup)"
  "$daemon" >"$scratch/daemon.log" 2>&1 &
  pids+=($!)
  dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'" \
    >"$scratch/monitor.log" 2>&1 &
  pids+=($!)
  wait_for 20 'gdbus call --session --dest org.freedesktop.Notifications \
    --object-path /org/freedesktop/Notifications \
    --method org.freedesktop.Notifications.GetServerInformation >/dev/null 2>&1' ||
    fail "the notification daemon did not start"
}
# An X client that prints the messages sent to the root window in $scratch/root.log.
start_root_listener() {
  /usr/bin/python3 -c 'import Xlib' 2>/dev/null || fail "python3-xlib is missing (scripts/setup)"
  /usr/bin/python3 "$(dirname "$0")/root_messages.py" >"$scratch/root.log" 2>&1 &
  pids+=($!)
  wait_for 10 'grep -q "^ready" "$scratch/root.log"' || fail "the root listener did not start"
}
# The launch `name` had its notification with `summary` taken by the daemon.
notified() {
  local name="$1" summary="$2"
  grep -q "desktop notification shown" "$scratch/$name.log" ||
    fail "the notification daemon did not take the notification of '$name'"
  grep -q "\"$summary\"" "$scratch/monitor.log" ||
    fail "no notification '$summary' went out: $(cat "$scratch/monitor.log")"
}

if [ "$case_name" = nobus ]; then
  # An address where no bus listens: a session without a bus, whatever the machine offers.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
fi

case "$case_name" in
  handover)
    start_game first
    first=$started
    wait_for 20 '[ -n "$(window_of "$first")" ]' || fail "the first copy opened no window"
    window=$(window_of "$first")
    # The icon is set just after the first frame.
    wait_for 10 '[[ "$(xprop -id "$window" _NET_WM_ICON)" == *"Icon ("* ]]' ||
      fail "the window has no _NET_WM_ICON: $(xprop -id "$window" _NET_WM_ICON)"
    hand_over second "$link"
    # The running game opened the link and saved it before it answered.
    wait_for 10 'grep -q "\"digits\":\[4,2,7,1\]" "$document" 2>/dev/null' ||
      fail "the saved game does not hold the linked puzzle: $(cat "$document" 2>/dev/null)"
    grep -q '"target":35' "$document" || fail "the saved puzzle's target is not 35"
    grep -q '"challenge":42' "$document" || fail "the saved game has no challenge of 42 seconds"
    grep -q '"row":\[{"Digit":4},{"Digit":2},{"Digit":7},{"Digit":1}\]' "$document" ||
      fail "the linked puzzle's row is not fresh"
    [ -s "$XDG_DATA_HOME/tallyrow/history" ] || fail "the history document was not saved"
    # A launch without a display hands over all the same: the toolkit's GUI never starts.
    env -u DISPLAY "$bin" "$(printf '4271=35~45' | base64 | tr '+/' '-_' | tr -d '=')" \
      >"$scratch/headless.log" 2>&1 || fail "the launch without a display failed: $(cat "$scratch/headless.log")"
    grep -q "handed to the running game" "$scratch/headless.log" ||
      fail "the launch without a display did not hand over"
    grep -q '"challenge":45' "$document" || fail "the link handed over without a display was not opened"
    # Options are answered by the launch itself, whatever follows them.
    for option in --help --version; do
      "$bin" "$option" "$link" >"$scratch/option.log" 2>&1 || fail "$option failed"
      ! grep -q "session bus" "$scratch/option.log" || fail "$option reached the session bus"
    done
    grep -q '"challenge":45' "$document" || fail "an option was handed over as a link"
    # A bare code is handed over as given.
    hand_over third "$(printf '4271=35~50' | base64 | tr '+/' '-_' | tr -d '=')"
    wait_for 10 'grep -q "\"challenge\":50" "$document"' || fail "the bare code was not opened"
    # The interface as any launcher sees it.
    interface=$(gdbus introspect --session --dest "$app_id" --object-path "$object_path")
    for method in "Activate(" "Open(" "ActivateAction("; do
      [[ "$interface" == *"$method"* ]] || fail "$object_path does not offer $method: $interface"
    done
    ! gdbus call --session --dest "$app_id" --object-path "$object_path" \
      --method org.freedesktop.Application.ActivateAction "'quit'" "[]" "{}" >/dev/null 2>&1 ||
      fail "ActivateAction accepted an action the game does not have"
    unknown=$(gdbus call --session --dest "$app_id" --object-path "$object_path" \
      --method org.freedesktop.Application.Quit 2>&1) && fail "an unknown method was answered"
    [[ "$unknown" == *"org.freedesktop.DBus.Error.UnknownMethod"* ]] ||
      fail "an unknown method did not answer UnknownMethod: $unknown"
    gdbus call --session --dest "$app_id" --object-path "$object_path" \
      --method org.freedesktop.Application.Open \
      "['$(printf '4271=35~60' | base64 | tr '+/' '-_' | tr -d '=')']" \
      "{'activation-token': <'launcher-token'>}" >/dev/null || fail "Open through gdbus failed"
    grep -q '"challenge":60' "$document" || fail "Open through gdbus did not open its link"
    # The call as a whole is bounded: many links, each short enough, are refused together; two
    # short ones open the first.
    many=$(python3 -c "print('[' + ','.join([repr('x' * 1000)] * 50) + ']')")
    refused=$(gdbus call --session --dest "$app_id" --object-path "$object_path" \
      --method org.freedesktop.Application.Open "$many" "{}" 2>&1) && fail "50 links were taken"
    [[ "$refused" == *"org.freedesktop.DBus.Error.InvalidArgs"* ]] ||
      fail "50 links were not refused as InvalidArgs: $refused"
    crowded=$(python3 -c "print('{' + ','.join(\"'k%d': <'v'>\" % i for i in range(100)) + '}')")
    gdbus call --session --dest "$app_id" --object-path "$object_path" \
      --method org.freedesktop.Application.Activate "$crowded" >/dev/null 2>&1 &&
      fail "platform data of 100 entries was taken"
    gdbus call --session --dest "$app_id" --object-path "$object_path" \
      --method org.freedesktop.Application.Open \
      "['$(printf '4271=35~70' | base64 | tr '+/' '-_' | tr -d '=')', 'second']" "{}" >/dev/null ||
      fail "Open with two links failed"
    grep -q '"challenge":70' "$document" || fail "Open with two links did not open the first"
    wait_for 10 '[ "$(visible_windows | wc -l)" -eq 1 ]' || fail "windows: $(visible_windows | tr '\n' ' ')"
    kill -0 "$first" || fail "the first copy ended"
    ;;
  activate)
    start_game first
    first=$started
    wait_for 20 '[ -n "$(window_of "$first")" ]' || fail "the first copy opened no window"
    window=$(window_of "$first")
    # A copy of its own (no bus, other files) covers the first window and takes the focus.
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" XDG_DATA_HOME="$scratch/other" \
      start_game cover
    cover=$started
    wait_for 20 '[ -n "$(window_of "$cover")" ]' || fail "the covering copy opened no window"
    covering=$(window_of "$cover")
    # Without a window manager the stack is the X server's own and follows the programs' requests
    # exactly; who gets the focus is up to a window manager's policy, so only the stack is checked.
    wait_for 10 '[ "$(top_window)" = "$covering" ]' || fail "the covering window is not on top"
    hand_over second
    wait_for 10 '[ "$(top_window)" = "$window" ]' ||
      fail "the first window is not on top (top: $(top_window))"
    wait_for 10 '[ "$(visible_windows | wc -l)" -eq 2 ]' || fail "windows: $(visible_windows | tr '\n' ' ')"
    ;;
  elsewhere)
    start_notification_daemon
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" start_game first
    first=$started
    wait_for 20 '[ -n "$(window_of "$first")" ]' || fail "the first copy opened no window"
    wait_for 10 '[ -s "$document" ]' || fail "the first copy saved no game"
    start_root_listener
    DESKTOP_STARTUP_ID=refused_TIME7 refused_launch second "Tallyrow is already running" "$link"
    notified second "Tallyrow is already running"
    # The refused launch ends its own startup sequence: no busy cursor waits for its window.
    wait_for 10 'grep -qF "startup remove: ID=\"refused_TIME7\"" "$scratch/root.log"' ||
      fail "the refused launch left its startup sequence running"
    wait_for 10 '[ "$(visible_windows | wc -l)" -eq 1 ]' || fail "windows: $(visible_windows | tr '\n' ' ')"
    ;;
  startup)
    start_game first
    first=$started
    wait_for 20 '[ -n "$(window_of "$first")" ]' || fail "the first copy opened no window"
    window=$(window_of "$first")
    start_root_listener
    id='launcher-"7"_TIME4242'
    DESKTOP_STARTUP_ID="$id" hand_over second "$link"
    wait_for 10 'grep -qF "startup remove: ID=\"launcher-\\\"7\\\"_TIME4242\"" "$scratch/root.log"' ||
      fail "no remove message for the launch's startup id"
    wait_for 10 'grep -q "^activate $window 1 4242$" "$scratch/root.log"' ||
      fail "no activation request at the launch's time"
    ;;
  desktop)
    [ -f "$entry" ] || fail "no desktop entry given"
    for tool in gio update-desktop-database; do
      command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup)"
    done
    # The desktop entry as built, starting this build's program.
    apps="$XDG_DATA_HOME/applications"
    mkdir -p "$apps"
    sed "s|^Exec=[^ ]*|Exec=$bin|" "$entry" >"$apps/$app_id.desktop"
    update-desktop-database "$apps"
    start_game first
    first=$started
    wait_for 20 '[ -n "$(window_of "$first")" ]' || fail "the first copy opened no window"
    gio open "tallyrow:#$(printf '4271=35~42' | base64 | tr '+/' '-_' | tr -d '=')" \
      >"$scratch/gio.log" 2>&1 || fail "gio open failed: $(cat "$scratch/gio.log")"
    wait_for 20 'grep -q "session bus: Open" "$scratch/first.log"' ||
      fail "the running game was not handed the link"
    wait_for 10 'grep -q "\"challenge\":42" "$document" 2>/dev/null' ||
      fail "the saved game does not hold the link's puzzle: $(cat "$document" 2>/dev/null)"
    wait_for 10 '[ "$(visible_windows | wc -l)" -eq 1 ]' || fail "windows: $(visible_windows | tr '\n' ' ')"
    ;;
  nobus | refused)
    start_game first
    first=$started
    wait_for 20 '[ -n "$(window_of "$first")" ]' || fail "the first copy opened no window"
    wait_for 10 '[ -s "$document" ]' || fail "the first copy saved no game"
    expected="no session bus"
    [ "$case_name" = refused ] && expected="session bus refused"
    grep -q "$expected" "$scratch/first.log" || fail "the first copy did not log '$expected'"
    refused_launch second "Tallyrow is already running" "$link"
    # With no notification service, standard error is the player's only message: in the player's
    # language, after a log line that stays English.
    LC_ALL= LANGUAGE= LANG=de_DE.UTF-8 refused_launch german "Tallyrow läuft bereits" "$link"
    grep -q "Tallyrow is already running: another game uses" "$scratch/german.log" ||
      fail "the log line of a German launch is not English: $(cat "$scratch/german.log")"
    wait_for 10 '[ "$(visible_windows | wc -l)" -eq 1 ]' || fail "windows: $(visible_windows | tr '\n' ' ')"
    kill -0 "$first" || fail "the first copy ended"
    ;;
  stopped)
    start_notification_daemon
    start_game first
    first=$started
    wait_for 20 '[ -n "$(window_of "$first")" ]' || fail "the first copy opened no window"
    wait_for 10 '[ -s "$document" ]' || fail "the first copy saved no game"
    kill -STOP "$first"
    refused_launch second "Tallyrow is not responding" "$link"
    notified second "Tallyrow is not responding"
    # A window search can come back short while another client's windows change: ask until the
    # answer holds rather than trust one look.
    wait_for 10 '[ "$(visible_windows | wc -l)" -eq 1 ]' || fail "windows: $(visible_windows | tr '\n' ' ')"
    # A launch on other files gives up on the stopped game too, and then plays a game of its own.
    XDG_DATA_HOME="$scratch/other" start_game third "$link"
    third=$started
    wait_for 20 '[ -n "$(window_of "$third")" ]' || fail "the launch on other files opened no window"
    before=$(files_state)
    kill -CONT "$first"
    # Resumed, the game reads the queued hand-overs of both launches that gave up, and leaves them,
    # also the one whose process still runs.
    wait_for 10 '[ "$(grep -c "Open from a launch that no longer waits: ignored" "$scratch/first.log")" -eq 2 ]' ||
      fail "the resumed game did not set both late hand-overs aside"
    [ "$(files_state)" = "$before" ] || fail "the resumed game opened a late link"
    # One window of the resumed game, beside the one of the game on other files.
    [ "$(xdotool search --all --onlyvisible --pid "$first" --name '^Tallyrow$' | wc -l)" -eq 1 ] ||
      fail "the resumed game shows more than one window"
    wait_for 10 '[ "$(visible_windows | wc -l)" -eq 2 ]' || fail "windows: $(visible_windows | tr '\n' ' ')"
    kill -0 "$first" || fail "the first copy ended"
    ;;
  *)
    fail "unknown case" ;;
esac
echo "single_instance $case_name: passed"
