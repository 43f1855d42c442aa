#!/usr/bin/env bash
# Runs every libFuzzer target for SECONDS each (default 30), from the seed
# corpus in fuzz/corpus and the kept findings in fuzz/regressions. New inputs
# go to build-fuzz/corpus; a finding stops the run with its input in
# build-fuzz/findings and a non-zero exit.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
scripts/install-packages.sh cmake make clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < build-fuzz/targets
fi

mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
  work=build-fuzz/corpus/$target
  mkdir -p "$work" "fuzz/regressions/$target"
  log=build-fuzz/$target.log
  if ! build-fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$target-" "$work" "fuzz/corpus/$target" "fuzz/regressions/$target" \
      > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $target found a failing input: build-fuzz/findings/$target-*"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  corpus=$(ls "$work" | wc -l)
  echo "fuzz: $target ${seconds}s, $runs runs, $coverage, corpus $corpus"
done
