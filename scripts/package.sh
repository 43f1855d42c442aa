#!/usr/bin/env bash
# Makes the release packages in packages/: a .deb and a .tar.gz for Linux,
# and a .zip for each Windows width (installs what is missing).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh cmake make g++ libcurl4-openssl-dev libc-ares-dev \
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 llvm
rm -rf packages
mkdir -p packages
jobs=$(nproc)

package() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  (cd "$dir" && cpack -B "$PWD/../packages" >/dev/null)
}

# The native package is built where neither GoogleTest nor Google Benchmark
# could be found: installing needs neither.
package build-package -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
package build-package-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
package build-package-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
rm -rf packages/_CPack_Packages
ls -l packages/
