#!/usr/bin/env bash
# The one test command: installs what is missing, builds, and runs every test,
# natively, under AddressSanitizer and UBSan (LeakSanitizer included), the
# core's tests on 32-bit little-endian ARM under qemu-arm, the Windows DLL of
# both widths under Wine, the threaded tests under ThreadSanitizer, and every
# fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage says what the one before it took; the last, what it took.
stage_name=""
stage_started=$SECONDS
stage() {
  [ -n "$stage_name" ] && echo "== $stage_name: $((SECONDS - stage_started)) s"
  stage_name=$1
  stage_started=$SECONDS
  [ -n "$1" ] && echo "== $1"
  return 0
}

stage "installing what is missing"

scripts/install-packages.sh cmake make g++ libgtest-dev googletest libbenchmark-dev libcurl4-openssl-dev python3 \
  g++-arm-linux-gnueabi qemu-user clang lld llvm libclang-rt-14-dev clang-format iproute2 libc-ares-dev pkg-config unzip \
  help2man dpkg-dev file lintian chromium chromium-driver python3-selenium locales
scripts/install-wine.sh

jobs=$(nproc)

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DBUILD_TESTING=ON "$@" >/dev/null
}

build_and_run() {
  cmake --build "$1" -j "$jobs"
  ctest --test-dir "$1" -j "$jobs" --output-on-failure
}

build_and_test() {
  configure "$@"
  build_and_run "$1"
}

stage "style (clang-format)"
scripts/check-format.sh

stage "native build"
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo

stage "sanitizer build (address, undefined)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DZOVOZU_SANITIZE=ON -DZOVOZU_BENCHMARKS=OFF

stage "core on armel under qemu-arm"
build_and_test build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVOZU_BENCHMARKS=OFF

# A Windows build runs its programs under Wine with a prefix of its own. One
# persistent Wine server for the stage, its output away from any pipe (a
# server that inherits CTest's pipe keeps it open, and one started per
# program costs seconds).
windows_stage() {
  local dir=$1 toolchain=$2
  # The native build's standin_send_host runs every end-to-end case through
  # the stand-in too, beside Wine's internet library.
  configure "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZOVOZU_BENCHMARKS=OFF -DZOVOZU_STANDIN_SEND_HOST="$PWD/build/tests/standin_send_host"
  mkdir -p "$dir/wine-prefix"
  "$dir/wine-env" wineserver -p >/dev/null 2>&1 </dev/null
  trap "\"$dir/wine-env\" wineserver -k >/dev/null 2>&1 || true" EXIT
  "$dir/wine-env" wine wineboot --init >/dev/null 2>&1 </dev/null
  build_and_run "$dir"
  "$dir/wine-env" wineserver -k >/dev/null 2>&1 || true
  trap - EXIT
}

stage "Windows, 32-bit (i686) under Wine"
windows_stage build-win32 cmake/i686-w64-mingw32.cmake

stage "Windows, 64-bit (x86_64) under Wine"
windows_stage build-win64 cmake/x86_64-w64-mingw32.cmake

stage "release packages"
scripts/package.sh
python3 tests/packages_test.py

# The demo as a new user runs it, from a clean build folder and twice in a
# row: no error text, the reply shown.
stage "demo, twice, from a clean build folder"
rm -rf build-demo
for run in 1 2; do
  out=$(ZOVOZU_DEMO_BUILD=build-demo scripts/demo.sh "demo run $run" 2>&1) || { echo "$out"; echo "demo.sh failed"; exit 1; }
  if grep -qiE "no such file|expression expected|error|traceback" <<<"$out" || ! grep -q "<text>demo run $run</text>" <<<"$out"; then
    echo "$out"
    echo "demo.sh printed error text or no reply"
    exit 1
  fi
done

stage "threads under ThreadSanitizer"
configure build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVOZU_SANITIZE_THREAD=ON -DZOVOZU_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target library_tests platform_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L threads --output-on-failure

stage "fuzz targets, ${ZOVOZU_FUZZ_SECONDS:-30} s each"
scripts/fuzz.sh "${ZOVOZU_FUZZ_SECONDS:-30}"
stage ""
