#!/usr/bin/env bash
# Runs every benchmark program; each reports its subject beside a baseline
# measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
for b in build/bin/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
