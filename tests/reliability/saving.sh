#!/usr/bin/env bash
# Saving through the real program (offscreen, on a session bus of the test's own where a case needs
# one; a link handed over with gdbus makes the running game save):
#   oddlock   a link, a pipe or a directory at the lock's name is kept aside as lock.rejected and a
#             fresh lock taken; a second game without a bus is refused, a link's target is never
#             made; where no lock can be made and no game holds one, the game plays without saving
#   lostlock  the lock file removed while the game runs is taken again; removed (or the directory
#             moved aside) and taken by another game, the first stops saving and shows why
#   readonly  the data directory remounted read-only: the save notice comes, no file changes; made
#             writable again, the next save writes and the notice goes; a game started where no
#             lock file can be made plays and shows the notice from the start
#   full      the same on a full file system
#   bus       links longer than any share code and oversized startup ids are turned away
# Usage: saving.sh TALLYROW CASE APPLICATION-ID
# readonly and full mount a small tmpfs in a mount namespace of their own; without one (no user
# namespaces) they are skipped (status 77).
set -euo pipefail

bin="$1"
case_name="$2"
app_id="$3"

if [ "${IN_NAMESPACE:-}" != 1 ] && { [ "$case_name" = readonly ] || [ "$case_name" = full ]; }; then
  if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "saving $case_name: no mount namespace here: skipped"
    exit 77
  fi
  IN_NAMESPACE=1 exec unshare --user --map-root-user --mount "$0" "$@"
fi
if [ "${IN_SESSION:-}" != 1 ] && [ "$case_name" != oddlock ]; then
  # A session bus that starts no services: a desktop portal it started for the game would outlive
  # the test (its document portal holding a mount in this namespace) and keep its output open.
  conf="$(cd "$(dirname "$0")/.." && pwd)/support/quiet-session-bus.conf"
  IN_SESSION=1 exec dbus-run-session --config-file="$conf" -- "$0" "$@"
fi

object_path="/${app_id//./\/}"
object_path="${object_path//-/_}"
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  mountpoint -q "$scratch/home/data/tallyrow" 2>/dev/null && umount "$scratch/home/data/tallyrow"
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "saving $case_name: $*" >&2
  for log in "$scratch"/*.log; do
    [ -e "$log" ] && { echo "--- $log" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}
wait_for() {
  local seconds="$1"; shift
  local deadline=$((SECONDS + seconds))
  until eval "$*"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_RUNTIME_DIR="$scratch/run"
export SPDLOG_LEVEL=debug TALLYROW_LOG_STYLE=never QT_QPA_PLATFORM=offscreen
unset XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
data="$XDG_DATA_HOME/tallyrow"
document="$data/game"
no_bus="unix:path=$scratch/no-bus"

# The link to 4 2 7 1 = 35 with `seconds` to beat; the saved game then holds "challenge":seconds.
link() { echo "https://example.org/#$(printf '4271=35~%s' "$1" | base64 | tr '+/' '-_' | tr -d '=')"; }
holds() { grep -q "\"challenge\":$1[,}]" "$document" 2>/dev/null; }
start_game() {
  local name="$1"; shift
  "$bin" "$@" >"$scratch/$name.log" 2>&1 &
  started=$!
  pids+=("$started")
}
# Hands a link to the game that owns the name on this bus; it saves before it answers.
open_in_game() {
  gdbus call --session --dest "$app_id" --object-path "$object_path" \
    --method org.freedesktop.Application.Open "['$(link "$1")']" "{}" >/dev/null
}
files_state() { (cd "$data" && find . -type f ! -name lock -print0 | sort -z | xargs -0 sha256sum); }
refused_launch() {
  local name="$1"; shift
  local status=0
  timeout 30 "$bin" "$@" >"$scratch/$name.log" 2>&1 || status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "the launch '$name' exited with status $status"
  grep -q "Tallyrow is already running" "$scratch/$name.log" || fail "the launch '$name' was not refused"
}
notice_shown() {
  local log="$scratch/$1.log" text="save notice shown: $2"
  wait_for 20 'grep -qF -- "$text" "$log"' || fail "no notice '$2'"
}
notice_gone() {
  local log="$scratch/$1.log"
  wait_for 20 'grep -q "save notice gone" "$log"' || fail "the notice stayed"
}

case "$case_name" in
  oddlock)
    export DBUS_SESSION_BUS_ADDRESS="$no_bus"
    for kind in dangling link pipe directory; do
      rm -rf "$XDG_DATA_HOME" "$scratch/outside"
      mkdir -p "$data" "$scratch/outside"
      echo "keep me" >"$scratch/outside/precious"
      case "$kind" in
        dangling) ln -s "$scratch/outside/missing" "$data/lock" ;;
        link) ln -s "$scratch/outside/precious" "$data/lock" ;;
        pipe) mkfifo "$data/lock" ;;
        directory) mkdir -p "$data/lock/inside" ;;
      esac
      start_game "first-$kind" "$(link 42)"
      first=$started
      wait_for 20 'holds 42' || fail "$kind: the first game saved no game"
      [ -f "$data/lock" ] && [ ! -L "$data/lock" ] || fail "$kind: no fresh lock file"
      [ -L "$data/lock.rejected" ] || [ -p "$data/lock.rejected" ] || [ -d "$data/lock.rejected" ] ||
        fail "$kind: the odd lock was not kept aside"
      before=$(files_state)
      refused_launch "second-$kind" "$(link 50)"
      [ "$(files_state)" = "$before" ] || fail "$kind: the refused launch changed the files"
      [ ! -e "$scratch/outside/missing" ] || fail "$kind: a link's target was made"
      [ "$(cat "$scratch/outside/precious")" = "keep me" ] || fail "$kind: a link's target was written"
      kill "$first"
      wait "$first" 2>/dev/null || true
    done
    # Nothing can be kept aside (a full directory stands at lock.rejected too), or the data folder
    # is a file: no other game runs, so the game plays, saves nothing and says why.
    for kind in blocked file; do
      rm -rf "$XDG_DATA_HOME"
      if [ "$kind" = blocked ]; then
        mkdir -p "$data/lock" "$data/lock.rejected/full"
        reason="Your progress can't be saved: "
      else
        mkdir -p "$XDG_DATA_HOME" && echo "not a folder" >"$data"
        reason="Your progress can't be saved: the game's folder can't be made."
      fi
      start_game "$kind" "$(link 42)"
      notice_shown "$kind" "$reason"
      kill -0 "$started" || fail "$kind: the game without a lock ended"
      grep -q "already running\|another game uses" "$scratch/$kind.log" && fail "$kind: taken for a running game"
      [ ! -f "$document" ] || fail "$kind: a game without the lock saved"
      kill "$started"
      wait "$started" 2>/dev/null || true
    done
    ;;
  lostlock)
    for how in removed moved; do
      rm -rf "$XDG_DATA_HOME" "$XDG_DATA_HOME.aside"
      start_game "first-$how" "$(link 42)"
      first=$started
      wait_for 20 'holds 42' || fail "$how: the first game saved no game"
      if [ "$how" = removed ]; then
        # Alone, the game takes its lock again and saves on.
        rm "$data/lock"
        open_in_game 45
        holds 45 || fail "removed: the game stopped saving"
        [ -f "$data/lock" ] || fail "removed: the lock was not made again"
        rm "$data/lock"
      else
        mv "$XDG_DATA_HOME" "$XDG_DATA_HOME.aside"
      fi
      # A game of another session starts on the same files and saves its link.
      DBUS_SESSION_BUS_ADDRESS="$no_bus" start_game "second-$how" "$(link 50)"
      second=$started
      wait_for 20 'holds 50' || fail "$how: the second game saved no game"
      open_in_game 60
      notice_shown "first-$how" "Your progress can't be saved: another Tallyrow game is using the same files."
      holds 50 || fail "$how: the first game saved over the second's files"
      kill "$first" "$second"
      wait "$first" "$second" 2>/dev/null || true
    done
    ;;
  readonly | full)
    mkdir -p "$data"
    size=1m
    mount -t tmpfs -o size=$size tallyrow-test "$data"
    start_game first "$(link 42)"
    first=$started
    wait_for 20 'holds 42' || fail "the game saved no game"
    before=$(files_state)
    if [ "$case_name" = readonly ]; then
      mount -o remount,ro "$data"
      reason="the disk is read-only."
    else
      dd if=/dev/zero of="$data/filler" bs=4k >/dev/null 2>&1 || true
      before=$(files_state)
      reason="the disk is full."
    fi
    open_in_game 60
    notice_shown first "Your progress can't be saved: $reason"
    [ "$(files_state)" = "$before" ] || fail "a failed save changed the files"
    holds 42 || fail "the saved game is not the one before"
    if [ "$case_name" = readonly ]; then mount -o remount,rw "$data"; else rm "$data/filler"; fi
    open_in_game 61
    notice_gone first
    holds 61 || fail "the save after the notice did not write"
    ls "$data"/*.tmp >/dev/null 2>&1 && fail "a temporary file stayed: $(ls "$data")"
    if [ "$case_name" = readonly ]; then
      # A directory that cannot take a lock file: the game plays, and says so from the start.
      kill "$first"
      wait "$first" 2>/dev/null || true
      rm "$data/lock"
      mount -o remount,ro "$data"
      before=$(files_state)
      start_game second
      notice_shown second "Your progress can't be saved: the disk is read-only."
      kill -0 "$started" || fail "the game on a read-only directory ended"
      [ "$(files_state)" = "$before" ] || fail "the game on a read-only directory changed the files"
    fi
    ;;
  bus)
    start_game first "$(link 42)"
    first=$started
    wait_for 20 'holds 42' || fail "the game saved no game"
    long="https://example.org/$(head -c 100000 /dev/zero | tr '\0' 'x')#$(printf '4271=35~70' | base64 | tr -d '=')"
    gdbus call --session --dest "$app_id" --object-path "$object_path" \
      --method org.freedesktop.Application.Open "['$long']" "{}" >"$scratch/long.out" 2>&1 &&
      fail "a link of 100 kB was taken"
    grep -q "InvalidArgs" "$scratch/long.out" || fail "the long link was not refused: $(cat "$scratch/long.out")"
    holds 42 || fail "the long link was opened"
    id=$(head -c 100000 /dev/zero | tr '\0' 'y')
    gdbus call --session --dest "$app_id" --object-path "$object_path" \
      --method org.freedesktop.Application.Activate "{'desktop-startup-id': <'${id}_TIME1'>}" >/dev/null ||
      fail "Activate with a long startup id failed"
    grep -q "ignored a desktop-startup-id of 100006 characters" "$scratch/first.log" ||
      fail "the long startup id was not ignored"
    open_in_game 71
    holds 71 || fail "the game does not take a link after the long ones"
    kill -0 "$first" || fail "the game ended"
    ;;
  *)
    fail "unknown case" ;;
esac
echo "saving $case_name: passed"
