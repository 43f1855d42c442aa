#!/usr/bin/env bash
# Builds ZovozuDOZ.dll, its import libraries and norrik-send.exe for Windows
# with Debian's mingw-w64 and llvm-dlltool (installed when missing), in
# release mode and without the tests:
#   scripts/build-windows.sh            both widths
#   scripts/build-windows.sh i686       32-bit only (or x86_64)
set -euo pipefail
cd "$(dirname "$0")/.."

widths=("$@")
[ ${#widths[@]} -eq 0 ] && widths=(i686 x86_64)
packages=(cmake make llvm)
for width in "${widths[@]}"; do
  case "$width" in
    i686) packages+=(g++-mingw-w64-i686) ;;
    x86_64) packages+=(g++-mingw-w64-x86-64) ;;
    *) echo "build-windows.sh: widths are i686 and x86_64, not $width" >&2; exit 2 ;;
  esac
done
scripts/install-packages.sh "${packages[@]}"

for width in "${widths[@]}"; do
  dir=build-windows-$width
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/$width-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DZOVOZU_BENCHMARKS=OFF >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target ZovozuDOZ norrik-send >/dev/null
  echo "$width: $dir/bin/ZovozuDOZ.dll ($(stat -c %s "$dir/bin/ZovozuDOZ.dll") bytes)," \
    "$dir/sender/ZovozuDOZ.lib (the platform's own linker), $dir/sender/libZovozuDOZ.dll.a (GCC)," \
    "$dir/bin/norrik-send.exe"
done
