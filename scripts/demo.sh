#!/usr/bin/env bash
# Headless demo: what the program does, through the command-line tool, in a
# demo program folder of its own (demo-home/) against the instrument simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
tool=$bin/vt27-tool
home=$(pwd)/${VT27_DEMO_HOME:-demo-home}
mkdir -p "$home/data" "$home/converted" "$home/pictures"
has() { "$tool" --help 2>&1 | grep -q "^  $1"; }
step() { printf '\n== %s\n' "$*"; }

port="$home/vt27-port"
# The same demo settings as scripts/run-app.sh writes: the simulator's port,
# data and converted-data folders of the demo's own.
if [ ! -f "$home/VT27.INI" ]; then
  printf '[Communication]\r\nPort Name=%s\r\n[Folder]\r\nData=%s\r\nSlit=%s\r\n' \
    "$port" "$home/data" "$home/converted" > "$home/VT27.INI"
fi

step "Settings as start-up loads them ($home/VT27.INI)"
"$tool" settings --home "$home"

sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -x "$bin/vt27-sim" ]; then
  step "Instrument simulator on a pseudo-terminal ($port)"
  "$bin/vt27-sim" --fast --records 5 --link "$port" > "$home/sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
  step "Handshake and firmware versions"
  "$tool" device --home "$home" --port "$port" connect
  step "One measurement, stored as a data file"
  "$tool" device --home "$home" --port "$port" measure || true
  step "Download of the stored records 1..10"
  "$tool" device --home "$home" --port "$port" download --out "$home/data" --last 10 || true
fi

files=("$home"/data/*.VDF)
if [ -e "${files[0]}" ]; then
  step "The data folder's index"
  "$tool" scan "$home/data"
  step "One record (first lines of its JSON)"
  { "$tool" info "${files[0]}" || true; } | head -30
  step "Per-record CSV files and the I-V parameter list"
  "$tool" csv "${files[@]}" --out "$home/converted"
  "$tool" paramlist "${files[@]}" --out "$home/converted/CHARA.CSV"
  step "Graphs: single record (PNG, Japanese), superimposed (PDF), irradiance (PNG)"
  "$tool" plot "${files[0]}" --view single --curves 0,1,2,3,6 --lang ja -o "$home/pictures/single.png"
  "$tool" plot "${files[@]}" --view multi -o "$home/pictures/multi.pdf"
  "$tool" plot "${files[@]}" --view irr --irr-kind 2 -o "$home/pictures/irr.png"
  ls -l "$home/pictures"
  if has report && ls "$bin"/libvt27reportuno.so >/dev/null 2>&1; then
    step "Spreadsheet reports (one .xls per record)"
    "$tool" report "${files[@]:0:3}" --home "$home" --out "$home/converted" --prefix DEMO || true
  fi
fi
printf '\nDemo folder: %s\n' "$home"
