#!/usr/bin/env bash
# Runs the fault matrix test of a build (default build/) and puts the table it
# measured into the README's testing section, between the markers of its row
# group. Other matrix tests write their own group the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
QT_QPA_PLATFORM=offscreen "$build/bin/faultmatrix_test" > "$build/faultmatrix_test.log" 2>&1 \
  || { tail -n 40 "$build/faultmatrix_test.log"; echo "fault matrix failed; README left as it is" >&2; exit 1; }
python3 - "$build/fault-matrix.md" README.md <<'PY'
import sys
table, readme = sys.argv[1], sys.argv[2]
begin, end = '<!-- fault-matrix:device begin -->', '<!-- fault-matrix:device end -->'
text = open(readme, encoding='utf-8').read()
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
rows = open(table, encoding='utf-8').read().rstrip('\n')
open(readme, 'w', encoding='utf-8').write(head + begin + '\n' + rows + '\n' + end + tail)
PY
echo "README: fault matrix table updated from $build/fault-matrix.md"
