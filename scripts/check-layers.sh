#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. The core
# layers, lowest first; a folder may include its own and lower ones. The
# simulated instrument, the command-line tool and the windows sit on the core
# and never on each other.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
core=(common settings data device surface graph report analysis app)

rank() {  # rank of a core folder, or empty
  local i
  for i in "${!core[@]}"; do [ "${core[$i]}" = "$1" ] && { echo "$i"; return; }; done
}

allowed() {  # allowed FROM TO
  local from=$1 to=$2 rf rt
  [ "$from" = "$to" ] && return 0
  rt=$(rank "$to")
  rf=$(rank "$from")
  if [ -n "$rf" ]; then
    [ -n "$rt" ] && [ "$rt" -le "$rf" ]
    return
  fi
  case "$from" in
    sim|cli|ui) [ -n "$rt" ] ;;
    *) return 1 ;;
  esac
}

bad=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  from=${rel%%/*}
  while IFS= read -r inc; do
    case "$inc" in */*) ;; *) continue ;; esac
    to=${inc%%/*}
    [ -d "$src/$to" ] || continue
    if ! allowed "$from" "$to"; then
      echo "layer violation: src/$rel includes \"$inc\""
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)

if [ "$bad" -ne 0 ]; then
  echo "Includes must point down: ${core[*]}; sim, cli and ui on top of the core."
  exit 1
fi
echo "layers: every include points down"
