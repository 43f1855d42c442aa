#!/usr/bin/env bash
# Posts a status through the library to a local status service and shows
# what came back: builds when needed, starts tools/status-service on a free
# loopback port with a temporary database, runs norrik-send, prints the reply
# and the service's latest statuses, and stops the service on every way out.
#
#   scripts/demo.sh ["status text"]
#
# It builds in build/, or in the folder ZOVOZU_DEMO_BUILD names.
set -euo pipefail
cd "$(dirname "$0")/.."

status=${1:-"Hello from ZovozuDOZ & friends: café, 5 € – 😀"}

scripts/install-packages.sh cmake make g++ libcurl4-openssl-dev libc-ares-dev python3 help2man
# Every tool, so that the README's other examples work right after.
build=${ZOVOZU_DEMO_BUILD:-build}
tools=("$build/tools/norrik-send" "$build/tools/zovozu-codec")
stale=""
for tool in "${tools[@]}"; do
  if [ ! -x "$tool" ] || [ -n "$(find sender platform include tools codec header cmake CMakeLists.txt -newer "$tool" -print -quit)" ]; then
    stale=yes
  fi
done
if [ -n "$stale" ]; then
  echo "== building"
  # A new folder without the tests, which need more than the demo installs;
  # one that exists keeps its own settings.
  settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ -f "$build/CMakeCache.txt" ] || settings+=(-DBUILD_TESTING=OFF)
  cmake -S . -B "$build" "${settings[@]}" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target norrik-send zovozu-codec >/dev/null
fi

work=$(mktemp -d /tmp/zovozu-demo-XXXXXX)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The file exists before the service starts writing it: the wait below reads
# it at once.
: > "$work/service.out"
python3 tools/status-service --port 0 > "$work/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 100); do
  [ "$(wc -l < "$work/service.out")" -ge 2 ] && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$work/service.out"; exit 1; }
  sleep 0.1
done
port=$(sed -n '1s/.*:\([0-9]*\)\/$/\1/p' "$work/service.out")
password=$(sed -n '2s/^demo account: demo://p' "$work/service.out")
echo "== status service on 127.0.0.1:$port, account demo"

echo "== norrik-send demo ****** \"$status\""
printf '%s\n' "$password" > "$work/password"
result=0
"$build/tools/norrik-send" --connect-to "status.norrik.example:80:127.0.0.1:$port" \
  --password-file "$work/password" demo "$status" "$work/reply.xml" 2>&1 || result=$?

echo "== the reply (shown here: the demo's folder is removed when it ends)"
[ -f "$work/reply.xml" ] && cat "$work/reply.xml"

echo "== the service's latest statuses"
python3 - "$port" <<'PY'
import sys, urllib.request
print(urllib.request.urlopen("http://127.0.0.1:%s/statuses.xml" % sys.argv[1]).read().decode())
PY
exit "$result"
