# 64-bit Windows: what desktop hosts load. Built with Debian's mingw-w64 and
# run under Wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ZOVOZU_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
