#!/usr/bin/env bash
# Measures the library side by side with the tools people would use instead,
# on the same inputs and the same loopback server in one run, and writes the
# table to docs/performance.md.
#
#   scripts/bench.sh [MEGABYTES] [RUNS]     (defaults: 64 MB of codec input, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-64}
runs=${2:-5}
posts=200

scripts/install-packages.sh cmake make g++ help2man libbenchmark-dev libcurl4-openssl-dev libc-ares-dev \
  curl time coreutils binutils python3
scripts/install-wine.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DZOVOZU_BENCHMARKS=ON >/dev/null
cmake --build build-release -j "$(nproc)" >/dev/null
release=$PWD/build-release

work=$(mktemp -d)
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A reply server answering every request with $1 bytes; sets `port`.
start_server() {
  "$release/bench/reply_server" "$1" > "$work/port" &
  servers+=($!)
  for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
  port=$(head -n 1 "$work/port")
  : > "$work/port"
}

route() { echo "status.norrik.example:80:127.0.0.1:$port"; }
url=http://status.norrik.example/statuses/update.xml

norrik_post() { # output
  "$release/tools/norrik-send" --connect-to "$(route)" demo password "benchmark" "$1" 2>/dev/null
}
curl_post() { # output
  curl -s -o "$1" --connect-to "$(route)" -u demo:password --data-binary status=benchmark "$url"
}

# Median wall time (s) and largest peak RSS (KB) of `runs` runs of a command.
measure() {
  local times=() peak=0 i start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/rss" "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
    [ "$(cat "$work/rss")" -gt "$peak" ] && peak=$(cat "$work/rss")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)] / 1e6}')
  rss=$peak
}

echo "== codecs"
scripts/bench-codecs.sh "$megabytes" "$runs" "$work/codecs.md"

echo "== codec scaling, natively and under Wine"
# Every codec operation at 1 MB and 16 MB, the same program on glibc's heap
# and on the Windows runtime's heap under Wine; quoted-printable encoding
# must take at most 20 times as long for 16 times the input.
scaling_rows=("$("$release/bench/codec_scaling" "Linux x86_64, glibc" "$runs")")
for width in i686 x86_64; do
  dir=build-release-$width
  cmake -S . -B "$dir" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE="cmake/$width-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DZOVOZU_BENCHMARKS=ON >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target codec_scaling >/dev/null
  mkdir -p "$dir/wine-prefix"
  # The Windows runtime ends its lines with CR LF.
  scaling_rows+=("$("$dir/wine-env" wine "$dir/bin/codec_scaling.exe" "Windows $width, Wine" "$runs" </dev/null | tr -d '\r')")
  "$dir/wine-env" wineserver -k >/dev/null 2>&1 || true
done
scaling_table=$(printf '%s\n' "${scaling_rows[@]}" | awk -F' [|] ' '{
  target = ""
  if ($2 ~ /^qp-encode/) { ratio = $5; sub(/ [|]$/, "", ratio); target = "at most 20 " (ratio + 0 <= 20 ? "met" : "missed") }
  print $0 " " target " |" }')
echo "$scaling_table"

echo "== reply streaming"
stream_rows=()
declare -A peak_of
for size_mb in 16 256; do
  start_server $((size_mb << 20))
  measure "$release/tools/norrik-send" --connect-to "$(route)" demo password benchmark "$work/reply"
  t_ours=$median; peak_of[norrik_$size_mb]=$rss
  measure curl -s -o "$work/reply" --connect-to "$(route)" -u demo:password --data-binary status=benchmark "$url"
  t_curl=$median; peak_of[curl_$size_mb]=$rss
  stream_rows+=("$(awk -v s="$size_mb" -v a="$t_ours" -v b="$t_curl" -v ra="${peak_of[norrik_$size_mb]}" \
    -v rb="${peak_of[curl_$size_mb]}" 'BEGIN {
    r = b / a; printf "| %d MB | %.3f s (%.0f MB/s), %.1f MB peak | %.3f s (%.0f MB/s), %.1f MB peak | %.2f | 0.9 %s |",
      s, a, s / a, ra / 1024, b, s / b, rb / 1024, r, (r >= 0.9 ? "met" : "missed") }')")
  echo "${stream_rows[-1]}"
done
growth=$((peak_of[norrik_256] - peak_of[norrik_16]))
growth_line="norrik-send's peak memory with 256 MB of reply against 16 MB: a difference of $((growth)) KB (target: within 1024 KB): $([ "${growth#-}" -le 1024 ] && echo met || echo missed)"
echo "$growth_line"

echo "== posting"
start_server 220
post_loop() { # function: seconds for $posts sequential posts
  local start end i
  start=$(date +%s%N)
  for ((i = 0; i < posts; i++)); do "$1" "$work/reply" > /dev/null; done
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}
ours_us=()
curl_us=()
for ((r = 0; r < 3; r++)); do
  ours_us+=("$(post_loop norrik_post)")
  curl_us+=("$(post_loop curl_post)")
done
median_of() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
t_ours=$(median_of "${ours_us[@]}")
t_curl=$(median_of "${curl_us[@]}")
in_process=$("$release/bench/post_bench" "$port" "$posts" "$work/reply")
post_row=$(awk -v a="$t_ours" -v b="$t_curl" -v n="$posts" 'BEGIN {
  r = b / a; printf "| %d posts, one process each | %.2f ms per post | %.2f ms per post | %.2f | 1.0 %s |",
    n, a / n / 1000, b / n / 1000, r, (r >= 1.0 ? "met" : "missed") }')
echo "$post_row"
echo "in one process: $in_process ms per post"

echo "== footprint"
strip -o "$work/libZovozuDOZ.so" "$release/sender/libZovozuDOZ.so"
strip -o "$work/libZovozuPlatform.so" "$release/platform/libZovozuPlatform.so"
library_size=$(stat -c %s "$work/libZovozuDOZ.so")
platform_size=$(stat -c %s "$work/libZovozuPlatform.so")
# The sender's frames, compiled as the library compiles them.
flags=$(sed -n 's/^CXX_FLAGS = //p' "$release/sender/CMakeFiles/ZovozuDOZ.dir/flags.make")
defines=$(sed -n 's/^CXX_DEFINES = //p' "$release/sender/CMakeFiles/ZovozuDOZ.dir/flags.make")
includes=$(sed -n 's/^CXX_INCLUDES = //p' "$release/sender/CMakeFiles/ZovozuDOZ.dir/flags.make")
for source in sender/*.cpp; do
  eval "g++ $flags $defines $includes -fstack-usage -c '$source' -o '$work/$(basename "$source" .cpp).o'"
done
largest=$(cat "$work"/*.su | sort -t$'\t' -k2 -n | tail -n 1)
frame=$(echo "$largest" | cut -f2)
frame_name=$(echo "$largest" | cut -f1 | sed 's/.*:[0-9]*:[0-9]*://')
echo "library $library_size bytes, platform $platform_size bytes, largest frame $frame bytes ($frame_name)"

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')
met() { [ "$1" -le "$2" ] && echo met || echo missed; }
{
  echo "# Performance"
  echo
  echo "Produced by \`scripts/bench.sh $megabytes $runs\` on $(date -u +%Y-%m-%d), $cpu, $(nproc) cores."
  echo "Every comparison ran side by side in this one run, on the same inputs and the same loopback server"
  echo "(\`bench/reply_server\`). The machine is shared: the same command varies by up to a third between runs."
  echo
  sed 's/^## Codecs/## Codecs/' "$work/codecs.md"
  echo
  echo "## Codec scaling"
  echo
  echo "\`bench/codec_scaling\`: each codec operation at 1 MB and at 16 MB, the best of as many runs at each size (at least"
  echo "$runs, and as many as fill a quarter of a second at 1 MB), in eight rounds that alternate the sizes. Natively and"
  echo "built by each mingw-w64 toolchain and run under Wine, where the Windows runtime's heap serves it. On glibc the"
  echo "program holds the mmap threshold at 128 KB, so that blocks of both sizes come fresh from the kernel (by default"
  echo "the 1 MB runs would reuse warm heap pages and the 16 MB ones never could). The last row of each platform is the"
  echo "floor under any encoder: a fresh block the size of qp-encode's output of random bytes (2.4 MB per MB), written"
  echo "once and freed."
  echo
  echo "| platform | operation | 1 MB | 16 MB | 16 MB / 1 MB | target |"
  echo "|---|---|---|---|---|---|"
  echo "$scaling_table"
  echo
  echo "## Reply streaming"
  echo
  echo "\`norrik-send\` (the library over the platform stand-in) against \`curl -s -o FILE\`, each posting to the"
  echo "same server and writing its reply to a file. Median wall time of $runs runs; peak memory: the largest"
  echo "maximum resident set size of those runs (GNU \`time -v\`). Ratio: curl's time over ours (our"
  echo "throughput over curl's)."
  echo
  echo "| reply | norrik-send | curl | ratio | target |"
  echo "|---|---|---|---|---|"
  printf '%s\n' "${stream_rows[@]}"
  echo
  echo "$growth_line."
  echo
  echo "## Posting"
  echo
  echo "$posts sequential posts of a short status, each a process of its own: \`norrik-send\` against"
  echo "\`curl -u USER:PASS --data-binary status=...\`, the same server answering 220 bytes. Median of 3 rounds."
  echo "Ratio: curl's time over ours."
  echo
  echo "| what | norrik-send | curl | ratio | target |"
  echo "|---|---|---|---|---|"
  echo "$post_row"
  echo
  echo "The same $posts posts from one process calling \`NorrikSend\` in a loop (\`bench/post_bench\`):"
  echo "$in_process ms per post, the library's own cost without a process start."
  echo
  echo "## Footprint"
  echo
  echo "| what | size | target |"
  echo "|---|---|---|"
  echo "| \`libZovozuDOZ.so\`, stripped | $library_size bytes | 32768 $(met "$library_size" 32768) |"
  echo "| \`libZovozuPlatform.so\`, stripped | $platform_size bytes | |"
  echo "| the sender's largest stack frame (\`-fstack-usage\`, \`$frame_name\`) | $frame bytes | 12288 $(met "$frame" 12288) |"
  echo
  cat docs/performance-notes.md
} > docs/performance.md
echo "wrote docs/performance.md"
