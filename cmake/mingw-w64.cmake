# Shared part of the Windows toolchain files: Debian's mingw-w64 cross
# compilers against the real Windows SDK headers and import libraries. Set
# ZOVOZU_MINGW_TRIPLET before including it.
#
# The posix thread variant of the compilers: GoogleTest needs its std::mutex.
# The library itself takes nothing from the C++ runtime, and test programs
# link it in statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ZOVOZU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOVOZU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOVOZU_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZOVOZU_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs run under Wine (cmake/WineEmulator.cmake gives each build its own
# Wine prefix); the binutils of the same target read the built files.
set(ZOVOZU_OBJDUMP ${ZOVOZU_MINGW_TRIPLET}-objdump)
