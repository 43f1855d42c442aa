#!/usr/bin/env bash
# Makes the release packages in packages/: Debian's packages (the library,
# the platform library, -dev and the tools) and a .tar.gz for Linux, and a
# .zip for each Windows width (installs what is missing).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh cmake make g++ libcurl4-openssl-dev libc-ares-dev help2man dpkg-dev file \
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 llvm
rm -rf packages
mkdir -p packages
jobs=$(nproc)

package() {
  local dir=$1
  shift
  rm -rf "$dir"
  cmake -S . -B "$dir" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  (cd "$dir" && cpack -B "$PWD/../packages" >/dev/null)
}

# Built where neither GoogleTest nor Google Benchmark can be found:
# installing needs neither. Debian's packages with Debian's hardening flags.
no_test_libraries=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
(
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
  export CFLAGS CXXFLAGS LDFLAGS
  package build-package-deb -DCMAKE_INSTALL_PREFIX=/usr -DZOVOZU_DEBIAN_PACKAGES=ON "${no_test_libraries[@]}"
)
package build-package "${no_test_libraries[@]}"
package build-package-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
# The 32-bit DLL is held to 32 KB as it ships, not only as the tests build it.
dll=build-package-win32/bin/ZovozuDOZ.dll
dll_size=$(stat -c %s "$dll")
if [ "$dll_size" -gt 32768 ]; then
  echo "package.sh: $dll is $dll_size bytes, over its 32768" >&2
  exit 1
fi
package build-package-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
rm -rf packages/_CPack_Packages
ls -l packages/
