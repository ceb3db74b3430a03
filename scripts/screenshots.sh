#!/usr/bin/env bash
# Saves a picture of every window and dialog, in English and Japanese, on a
# light and on a dark theme, into VT27_SCREENSHOT_DIR (default
# build/screenshots), by running the look tests that draw them. Builds first.
#   NAME-en.png, NAME-ja.png, NAME-en_dark.png, NAME-ja_dark.png
set -euo pipefail
cd "$(dirname "$0")/.."
export VT27_SCREENSHOT_DIR="${VT27_SCREENSHOT_DIR:-$PWD/build/screenshots}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
mkdir -p "$VT27_SCREENSHOT_DIR"
cmake --build build -j "$(nproc)" --target frmScreens_test frmGraphWindows_test frmMultiGraph_test \
  frmMainLists_test frmPrint_test frmAnalysis_test >/dev/null

status=0
run() { "build/bin/$1" --gtest_brief=1 --gtest_filter="$2" || status=1; }
run frmScreens_test '*'
run frmGraphWindows_test '*Look*'
run frmMultiGraph_test '*Look*'
run frmMainLists_test '*Look*'
run frmAnalysis_test '*Look*'
run frmPrint_test '*OneLandscapePage*'
echo "$(find "$VT27_SCREENSHOT_DIR" -name '*.png' | wc -l) pictures in $VT27_SCREENSHOT_DIR"
exit $status
