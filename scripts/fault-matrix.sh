#!/usr/bin/env bash
# Runs the fault-matrix tests of a build (default build/) and puts the tables
# they measured into the README's testing section, each between the markers
# of its row group: the instrument operations (faultmatrix_test) and the
# office during report runs (faultmatrix_office_test, a real office).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export QT_QPA_PLATFORM=offscreen

"$build/bin/faultmatrix_test" > "$build/faultmatrix_test.log" 2>&1 \
  || { tail -n 40 "$build/faultmatrix_test.log"; echo "fault matrix failed; README left as it is" >&2; exit 1; }

office_table="$build/fault-matrix-office.md"
rm -f "$office_table"
VT27_FAULT_MATRIX="$(realpath -m "$office_table")" "$build/bin/faultmatrix_office_test" \
  > "$build/faultmatrix_office_test.log" 2>&1 \
  || { tail -n 40 "$build/faultmatrix_office_test.log"; echo "office fault matrix failed; README left as it is" >&2; exit 1; }

python3 - README.md "device=$build/fault-matrix.md" "office=$office_table" <<'PY'
import sys
readme = sys.argv[1]
text = open(readme, encoding='utf-8').read()
for arg in sys.argv[2:]:
    group, table = arg.split('=', 1)
    begin, end = f'<!-- fault-matrix:{group} begin -->', f'<!-- fault-matrix:{group} end -->'
    head, rest = text.split(begin, 1)
    _, tail = rest.split(end, 1)
    rows = open(table, encoding='utf-8').read().rstrip('\n')
    text = head + begin + '\n' + rows + '\n' + end + tail
open(readme, 'w', encoding='utf-8').write(text)
PY
echo "README: fault matrix tables updated from $build/fault-matrix.md and $office_table"
