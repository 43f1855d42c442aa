# 32-bit Windows: the device's word size (pointers and the send record as on
# the device), built with Debian's mingw-w64 and run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(ZOVOZU_MINGW_TRIPLET i686-w64-mingw32)
# The same width in the platform's own compiler's ABI, and llvm-dlltool's
# name for its machine.
set(ZOVOZU_MSVC_TARGET i686-pc-windows-msvc)
set(ZOVOZU_LLVM_MACHINE i386)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
