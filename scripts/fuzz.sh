#!/usr/bin/env bash
# Builds the libFuzzer programs of fuzz/ with clang into build-fuzz/ and runs
# each one: first once over its committed corpus (every input must pass), then
# fuzzing for a while. New inputs and findings stay in build-fuzz/; a finding
# fails the run.
#   scripts/fuzz.sh [-t seconds | -n runs] [target ...]   (default -t 60, all)
# -t fuzzes each target for that long from what earlier runs found. -n makes
# exactly that many runs from the committed corpus alone, with a fixed seed and
# a fixed hash seed: largely the same inputs on every machine (not bit for
# bit), so CI seldom meets a new input; new findings come from the long -t runs.
# A target is the file name without _fuzz.cpp, e.g. datafile.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
runs=
while getopts t:n: opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    *) echo "usage: $0 [-t seconds | -n runs] [target ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -gline-tables-only"
mkdir -p build-fuzz
# The office plugin is left out (no office SDK folder): no target needs it.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_CXX_FLAGS_FUZZ="$flags" -DCMAKE_EXE_LINKER_FLAGS_FUZZ="-fsanitize=address,undefined" \
  -DVT27_BUILD_TESTS=OFF -DVT27_BUILD_BENCH=OFF -DVT27_BUILD_FUZZ=ON \
  -DVT27_OFFICE_SDK_DIR=/nonexistent "${launcher[@]}" > build-fuzz/configure.log 2>&1 \
  || { cat build-fuzz/configure.log; exit 1; }
cmake --build build-fuzz -j "$(nproc)" --target vt27fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    targets+=("$name")
  done
fi

export ASAN_OPTIONS="detect_leaks=0"
failed=()
for t in "${targets[@]}"; do
  program=build-fuzz/bin/${t}_fuzz
  corpus=fuzz/corpus/$t
  work=build-fuzz/corpus/$t
  findings=build-fuzz/findings/$t
  if [ -n "$runs" ]; then
    rm -rf "$work"
    limit=(-runs="$runs" -seed=1)
    export QT_HASH_SEED=0
  else
    limit=(-max_total_time="$seconds")
  fi
  mkdir -p "$work" "$findings"
  echo "== $t: corpus ($(ls "$corpus" | wc -l) inputs)"
  if ! "$program" -runs=0 "$corpus" > "build-fuzz/$t-corpus.log" 2>&1; then
    tail -n 40 "build-fuzz/$t-corpus.log"; failed+=("$t (corpus)"); continue
  fi
  if [ -n "$runs" ]; then echo "== $t: fuzzing $runs runs"; else echo "== $t: fuzzing $seconds s"; fi
  if ! "$program" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$findings/" \
      "$work" "$corpus" > "build-fuzz/$t-fuzz.log" 2>&1; then
    tail -n 40 "build-fuzz/$t-fuzz.log"; failed+=("$t (fuzzing)"); continue
  fi
  grep -E "^stat::number_of_executed_units" "build-fuzz/$t-fuzz.log" || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing found problems in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
echo "Fuzzing: no findings"
