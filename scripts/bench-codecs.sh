#!/usr/bin/env bash
# Measures zovozu-codec against GNU coreutils base64 and Python's binascii on
# the same 64 MB inputs, whole process against whole process, and writes the
# codecs' section of the performance table to OUTPUT (scripts/bench.sh puts
# it into docs/performance.md).
#   scripts/bench-codecs.sh [MEGABYTES] [RUNS] [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-64}
runs=${2:-5}
output=${3:-build-release/codecs.md}

scripts/install-packages.sh cmake make g++ help2man libbenchmark-dev libcurl4-openssl-dev libc-ares-dev coreutils python3
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZOVOZU_BENCHMARKS=ON >/dev/null
cmake --build build-release -j "$(nproc)" >/dev/null
tool=$PWD/build-release/tools/zovozu-codec
bench=$PWD/build-release/bench/codec_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Random bytes (zero bytes turned into 0x01: the quoted-printable commands
# stop at a zero byte), and text: mail-like lines with some Latin-1 letters.
head -c $((megabytes << 20)) /dev/urandom | tr '\000' '\001' > "$work/random"
python3 - "$work/text" $((megabytes << 20)) <<'PY'
import random, sys
random.seed(1)
words = ["status", "update", "caf\xe9", "na\xefve", "=", "100%", "r\xe9sum\xe9", "mail", "header",
         "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "\xa3", "\u20ac"]
out, size = [], 0
while size < int(sys.argv[2]):
    line = " ".join(random.choice(words) for _ in range(random.randint(3, 18))) + "\r\n"
    data = line.encode("cp1252")
    out.append(data)
    size += len(data)
open(sys.argv[1], "wb").write(b"".join(out)[: int(sys.argv[2])])
PY

py_qp_encode='import sys, binascii; sys.stdout.buffer.write(binascii.b2a_qp(sys.stdin.buffer.read()))'
py_qp_decode='import sys, binascii; sys.stdout.buffer.write(binascii.a2b_qp(sys.stdin.buffer.read()))'

# Median wall time in seconds of `runs` runs of a command line, output discarded.
median() {
  local times=() i start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    bash -c "$1" > /dev/null
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}'
}

rows=()
compare() { # name input ours theirs peer target
  local name=$1 input=$2 ours=$3 theirs=$4 peer=$5 target=$6
  local size t_ours t_theirs
  size=$(stat -c %s "$input")
  t_ours=$(median "$ours < '$input'")
  t_theirs=$(median "$theirs < '$input'")
  rows+=("$(awk -v n="$name" -v s="$size" -v a="$t_ours" -v b="$t_theirs" -v p="$peer" -v t="$target" 'BEGIN {
    r = b / a; printf "| %s | %.1f MB | %.3f s (%.0f MB/s) | %s: %.3f s (%.0f MB/s) | %.2f | %s %s |",
      n, s / 1048576, a, s / 1048576 / a, p, b, s / 1048576 / b, r, t, (r >= t ? "met" : "missed") }')")
  echo "${rows[-1]}"
}

for kind in random text; do
  in=$work/$kind
  base64 -w 76 "$in" > "$in.b64"
  "$tool" qp-encode < "$in" > "$in.qp"
  compare "b64-encode, $kind" "$in" "$tool b64-encode" "base64 -w 76" "coreutils base64" 1.5
  compare "b64-decode, $kind" "$in.b64" "$tool b64-decode" "base64 -d" "coreutils base64" 1.5
  compare "qp-encode, $kind" "$in" "$tool qp-encode" "python3 -c '$py_qp_encode'" "binascii.b2a_qp" 5
  compare "qp-decode, $kind" "$in.qp" "$tool qp-decode" "python3 -c '$py_qp_decode'" "binascii.a2b_qp" 2
done

# Quoted-printable growth on random bytes must stay linear: 16 times the
# input in at most 20 times the time (in process, Google Benchmark, best of
# the runs at each size as bench/codec_scaling takes them).
"$bench" --benchmark_filter='QPEncode/random/(1048576|16777216)$' --benchmark_repetitions="$runs" \
  --benchmark_format=json > "$work/scaling.json"
scaling=$(python3 - "$work/scaling.json" "$runs" <<'PY'
import json, sys
best = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        best[b["run_name"]] = min(best.get(b["run_name"], float("inf")), b["real_time"])
small, large = best["QPEncode/random/1048576"], best["QPEncode/random/16777216"]
r = large / small
print(f"QPEncode of 16 MB random bytes takes {r:.1f} times as long as of 1 MB, best of {sys.argv[2]} runs each (target at most 20): {'met' if r <= 20 else 'missed'}")
PY
)
echo "$scaling"

{
  echo "## Codecs"
  echo
  echo "\`zovozu-codec\` against GNU coreutils \`base64\` and Python's \`binascii\`, $megabytes MB of random bytes and of text."
  echo "Whole-process wall time, median of $runs runs, standard input from a file, output to /dev/null."
  echo "Both sides read the same input; decoders read what coreutils \`base64 -w 76\` or \`zovozu-codec qp-encode\` made of it."
  echo "Ratio: the peer's time over ours; the target is that ratio at least."
  echo
  echo "| operation | input | zovozu-codec | peer | ratio | target |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "$scaling."
} > "$output"
echo "wrote $output"
