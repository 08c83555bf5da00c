#!/usr/bin/env bash
# Two machines' data folders kept in step by Debian's syncthing (two instances on 127.0.0.1 only:
# no discovery, relays, NAT traversal or usage reports), with a game running on each side under a
# HOME of its own and a session bus of its own:
#   1. each side starts with solves of its own (history and counts); after the folders settle,
#      both hold every solve and the same figures, and no conflict copy is left;
#   2. with the link down, both games save (a link handed over on each side's bus); once the
#      link is back, both sides end with the same documents and no conflict copy is left.
# Usage: syncing.sh TALLYROW APPLICATION-ID
# Skipped (status 77) without syncthing, dbus-run-session or gdbus.
set -euo pipefail

bin="$1"
app_id="$2"
for tool in syncthing dbus-run-session gdbus python3; do
  command -v "$tool" >/dev/null || { echo "syncing: no $tool here: skipped"; exit 77; }
done

here="$(cd "$(dirname "$0")" && pwd)"
bus_conf="$here/../support/quiet-session-bus.conf"
object_path="/${app_id//./\/}"
object_path="${object_path//-/_}"
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${KEEP_SCRATCH:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "syncing: $*" >&2
  for log in "$scratch"/*.log; do
    [ -e "$log" ] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
  done
  for side in a b; do
    echo "--- folder $side: $(ls -A "$scratch/$side/data/tallyrow" 2>&1 | tr '\n' ' ')" >&2
  done
  exit 1
}
wait_for() {
  local seconds="$1"; shift
  local deadline=$((SECONDS + seconds))
  until eval "$*"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# Free loopback ports: two for the sync protocol, two for the GUI/REST address.
read -r port_a port_b gui_a gui_b < <(python3 -c '
import socket
socks = [socket.socket() for _ in range(4)]
for s in socks: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in socks])')

export STNODEFAULTFOLDER=1 STNOUPGRADE=1 STNORESTART=1
for side in a b; do
  mkdir -p "$scratch/$side/data/tallyrow" "$scratch/$side/run"
  chmod 700 "$scratch/$side/run"
  syncthing generate --home="$scratch/$side/st" >"$scratch/generate-$side.log" 2>&1
done
id_a=$(syncthing serve --home="$scratch/a/st" --device-id)
id_b=$(syncthing serve --home="$scratch/b/st" --device-id)

# Each config: listen on its own loopback port, know only the other device at its port, and
# share the data folder with it.
configure() {
  local side="$1" port="$2" gui="$3" me="$4" other="$5" other_port="$6"
  python3 - "$scratch/$side/st/config.xml" "$scratch/$side/data/tallyrow" "$port" "$gui" \
    "$me" "$other" "$other_port" <<'EOF'
import sys
import xml.etree.ElementTree as ET
path, folder, port, gui, me, other, other_port = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
for f in root.findall("folder"):
    root.remove(f)
for d in root.findall("device"):
    if d.get("id") != me:
        root.remove(d)
opts = root.find("options")
def opt(name, value):
    for e in opts.findall(name):
        opts.remove(e)
    ET.SubElement(opts, name).text = value
opt("listenAddress", f"tcp://127.0.0.1:{port}")
for name in ("globalAnnounceEnabled", "localAnnounceEnabled", "relaysEnabled", "natEnabled",
             "startBrowser", "crashReportingEnabled"):
    opt(name, "false")
opt("urAccepted", "-1")
opt("autoUpgradeIntervalH", "0")
root.find("gui").find("address").text = f"127.0.0.1:{gui}"
dev = ET.SubElement(root, "device", id=other, name="other", compression="metadata",
                    introducer="false", skipIntroductionRemovals="false", introducedBy="")
ET.SubElement(dev, "address").text = f"tcp://127.0.0.1:{other_port}"
fol = ET.Element("folder", id="tallyrow", label="tallyrow", path=folder, type="sendreceive",
                 rescanIntervalS="2", fsWatcherEnabled="true", fsWatcherDelayS="1",
                 ignorePerms="false", autoNormalize="true")
for d in (me, other):
    ET.SubElement(fol, "device", id=d, introducedBy="")
# What belongs to one machine stays there.
root.insert(0, fol)
tree.write(path)
with open(folder + "/.stignore", "w") as ignore:
    ignore.write("lock\nlock.rejected\n*.tmp\n*.rejected\n")
EOF
}
configure a "$port_a" "$gui_a" "$id_a" "$id_b" "$port_b"
configure b "$port_b" "$gui_b" "$id_b" "$id_a" "$port_a"

start_syncthing() {
  local side="$1"
  syncthing serve --home="$scratch/$side/st" --no-browser --no-restart \
    >>"$scratch/syncthing-$side.log" 2>&1 &
  pids+=("$!")
  eval "st_$side=$!"
}

# A solved entry of the puzzle 4 + 2 = TARGET begun at STARTED.
entry() {
  printf '{"puzzle":{"digits":[4,2],"solution":[{"Digit":4},{"Op":"Add"},{"Digit":2}],"target":%s,"ops":["Add"]},"solved":[{"Digit":4},{"Op":"Add"},{"Digit":2}],"streak":1,"started":%s.0,"time":5.0,"daily":null}' "$1" "$2"
}
game_doc() {
  printf '{"puzzle":{"digits":[4,2],"solution":[{"Digit":4},{"Op":"Add"},{"Digit":2}],"target":6,"ops":["Add"]},"row":[],"phase":"Playing","stats":{"solved":%s},"solved_by_machine":{"%s":%s}}' "$2" "$1" "$2"
}
# Side a solved three puzzles on its machine, side b two others on its own.
printf '[%s,%s,%s]' "$(entry 6 1000)" "$(entry 7 2000)" "$(entry 8 3000)" >"$scratch/a/data/tallyrow/history"
printf '[%s,%s]' "$(entry 9 1500)" "$(entry 10 2500)" >"$scratch/b/data/tallyrow/history"
game_doc aaaaaaaaaaaaaaaa 3 >"$scratch/a/data/tallyrow/game"
game_doc bbbbbbbbbbbbbbbb 2 >"$scratch/b/data/tallyrow/game"
touch -d @1700000000 "$scratch/b/data/tallyrow/history" "$scratch/b/data/tallyrow/game"

link() { echo "https://example.org/#$(printf '4271=35~%s' "$1" | base64 | tr '+/' '-_' | tr -d '=')"; }
start_game() {
  local side="$1"
  HOME="$scratch/$side" XDG_DATA_HOME="$scratch/$side/data" XDG_STATE_HOME="$scratch/$side/state" \
    XDG_RUNTIME_DIR="$scratch/$side/run" SPDLOG_LEVEL=info TALLYROW_LOG_STYLE=never \
    QT_QPA_PLATFORM=offscreen \
    dbus-run-session --config-file="$bus_conf" -- sh -c \
    'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0/bus"; exec "$1"' "$scratch/$side" "$bin" \
    >"$scratch/game-$side.log" 2>&1 &
  pids+=("$!")
}
# Hands a link to the game on SIDE's bus: it saves both documents before it answers.
open_in_game() {
  DBUS_SESSION_BUS_ADDRESS="$(cat "$scratch/$1/bus")" gdbus call --session --dest "$app_id" \
    --object-path "$object_path" --method org.freedesktop.Application.Open "['$(link "$2")']" \
    "{}" >/dev/null
}
entries() { python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$1" 2>/dev/null || echo 0; }
solved() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["stats"]["solved"])' "$1" 2>/dev/null || echo 0; }
conflicts() { ls "$scratch"/{a,b}/data/tallyrow | grep -c -e 'sync-conflict' -e 'conflict.rejected' || true; }
settled() {
  local a="$scratch/a/data/tallyrow" b="$scratch/b/data/tallyrow"
  [ "$(entries "$a/history")" = "$1" ] && [ "$(entries "$b/history")" = "$1" ] &&
    [ "$(solved "$a/game")" = "$2" ] && [ "$(solved "$b/game")" = "$2" ] &&
    cmp -s "$a/history" "$b/history" && [ "$(conflicts)" = 0 ]
}

start_game a
start_game b
wait_for 20 '[ -s "$scratch/a/bus" ] && [ -s "$scratch/b/bus" ] && grep -q "" "$scratch/a/state/tallyrow/machine" 2>/dev/null' ||
  fail "the games did not start"
start_syncthing a
start_syncthing b
# The daily puzzle that each game opened at start is one more play on each side, not a solve.
wait_for 60 'settled 7 5' || fail "the folders did not settle with every solve: $(entries "$scratch/a/data/tallyrow/history") and $(entries "$scratch/b/data/tallyrow/history") entries, solved $(solved "$scratch/a/data/tallyrow/game") and $(solved "$scratch/b/data/tallyrow/game")"

# The link goes down; both games save; the link comes back. Both instances stop, so that each
# has scanned its own change before it hears of the other's: a true conflict.
kill "$st_a" "$st_b"
wait "$st_a" "$st_b" 2>/dev/null || true
open_in_game a 40
open_in_game b 50
start_syncthing a
start_syncthing b
# Whether syncthing leaves a conflict copy or takes one side's version over the other (which the
# game there then merges in before its next save), both sides end with the same documents.
wait_for 90 'settled 7 5 && cmp -s "$scratch/a/data/tallyrow/game" "$scratch/b/data/tallyrow/game"' ||
  fail "the sides did not end merged: $(conflicts) conflict copies"
echo "syncing: passed"
