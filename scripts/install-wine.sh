#!/usr/bin/env bash
# Installs what runs the Windows builds here: Debian's mingw-w64 for both
# widths and Wine for both (32-bit Wine needs the i386 architecture).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" -eq 0 ]; then dpkg --add-architecture i386; else sudo dpkg --add-architecture i386; fi
fi
scripts/install-packages.sh g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386
