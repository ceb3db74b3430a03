#!/usr/bin/env bash
# Rebuilds Format.xls from Format.fods with the office (private profile), for
# when the template's layout changes. The .xls is kept in the tree so that a
# build needs no office.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
soffice --headless --norestore "-env:UserInstallation=file://$profile" \
  --convert-to 'xls:MS Excel 97' --outdir "$here" "$here/Format.fods" >/dev/null
