#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the application
# against the built-in instrument simulator, or, without a display, the
# headless demo through the command-line tool.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
if [ -x build/bin/vt27 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x scripts/run-app.sh ]; then
  exec ./scripts/run-app.sh "$@"
fi
exec ./scripts/demo.sh "$@"
