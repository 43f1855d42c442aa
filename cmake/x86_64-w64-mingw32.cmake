# 64-bit Windows: what desktop hosts load. Built with Debian's mingw-w64 and
# run under Wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ZOVOZU_MINGW_TRIPLET x86_64-w64-mingw32)
set(ZOVOZU_MSVC_TARGET x86_64-pc-windows-msvc)
set(ZOVOZU_LLVM_MACHINE i386:x86-64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
