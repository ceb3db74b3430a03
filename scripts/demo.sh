#!/usr/bin/env bash
# Headless demo: walks through what the command-line tool can do, in a demo
# program folder of its own (demo-home/), so nothing of the user's is touched.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=build/bin/vt27-tool
home=${VT27_DEMO_HOME:-demo-home}
mkdir -p "$home"
has() { "$tool" --help 2>&1 | grep -q "^  $1"; }
step() { printf '\n== %s\n' "$*"; }

if has settings; then
  step "Settings as start-up loads them ($home/VT27.INI)"
  "$tool" settings --home "$home"
fi
