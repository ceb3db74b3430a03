#!/usr/bin/env bash
# Runs the application against the instrument simulator, in a demo program
# folder of its own (demo-home/: settings file naming the simulator's port,
# data and converted-data folders). The simulator stops when the application
# exits. Extra arguments go to vt27-sim (for example --refuse 8).
set -euo pipefail
cd "$(dirname "$0")/.."

bin=build/bin
home="$PWD/demo-home"
port="$home/vt27-port"
mkdir -p "$home/data" "$home/converted"

# A settings file from a clone at another place names a port and folders
# that are not there: start again from the demo settings.
if [ ! -f "$home/VT27.INI" ] || ! grep -qF "Port Name=$port" "$home/VT27.INI"; then
  printf '[Communication]\r\nPort Name=%s\r\n[Folder]\r\nData=%s\r\nSlit=%s\r\n' \
    "$port" "$home/data" "$home/converted" >"$home/VT27.INI"
fi

"$bin/vt27-sim" --link "$port" --records 5 --sweep-ms 1500 "$@" >/dev/null &
sim=$!
stop_sim() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
}
trap stop_sim EXIT

for _ in $(seq 1 50); do
  [ -e "$port" ] && break
  sleep 0.1
done
if [ ! -e "$port" ]; then
  echo "run-app: the simulator did not come up" >&2
  exit 1
fi

VT27_HOME="$home" "$bin/vt27" &
app=$!
# An interrupt ends the application first; the simulator follows on exit.
trap 'kill "$app" 2>/dev/null || true' INT TERM
status=0
wait "$app" || status=$?
wait "$app" 2>/dev/null || true
exit "$status"
