#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs every test through ctest. Any report fails the run.
# Extra arguments go to ctest (e.g. -R settings).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Line tables are all a report needs, and build much faster than full
# debug information.
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -O1 -g1"
mkdir -p build-sanitize
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Sanitize \
  -DCMAKE_CXX_FLAGS_SANITIZE="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
  -DVT27_BUILD_BENCH=OFF "${launcher[@]}" > build-sanitize/configure.log 2>&1 \
  || { cat build-sanitize/configure.log; exit 1; }
cmake --build build-sanitize -j "$(nproc)"

# UBSan reports are recoverable so that the suppression file applies; the
# first report that is not suppressed still ends the program with an error.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/sanitize/ubsan.supp"
# Leaks are not checked: Qt, fontconfig and the office libraries keep
# one-off allocations until exit by design.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
export QT_QPA_PLATFORM=offscreen
cd build-sanitize
ctest --output-on-failure -j "$(nproc)" "$@"
