#!/usr/bin/env bash
# The one test command: installs what is missing, builds, and runs every test,
# natively, under AddressSanitizer and UBSan (LeakSanitizer included), the
# core's tests on 32-bit little-endian ARM under qemu-arm, the threaded tests
# under ThreadSanitizer, and every fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh cmake make g++ libgtest-dev googletest libbenchmark-dev libcurl4-openssl-dev python3 \
  g++-arm-linux-gnueabi qemu-user clang libclang-rt-14-dev

jobs=$(nproc)

build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

echo "== native build"
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== sanitizer build (address, undefined)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DZOVOZU_SANITIZE=ON -DZOVOZU_BENCHMARKS=OFF

echo "== core on armel under qemu-arm"
build_and_test build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVOZU_BENCHMARKS=OFF

echo "== threads under ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOVOZU_SANITIZE_THREAD=ON -DZOVOZU_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target library_tests platform_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -R 'SeveralThreads' --output-on-failure

echo "== fuzz targets, ${ZOVOZU_FUZZ_SECONDS:-30} s each"
scripts/fuzz.sh "${ZOVOZU_FUZZ_SECONDS:-30}"
