# The core, defined once: its sources, how it is compiled, and the platform
# declarations it is compiled against. The library, the tests, the tools, the
# fuzz targets and every toolchain take it from here.
#
# The core must build with an old device compiler: the C runtime and the
# platform only, no exceptions, no RTTI, and not one header of the C++
# library (-nostdinc++ makes including one an error). The device's compiler
# makes plain char unsigned; a signed copy proves that no byte is read
# through a signed char.
include_guard(GLOBAL)
include(GNUInstallDirs)

get_filename_component(ZOVOZU_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(ZOVOZU_CORE_SOURCES
  codec/Base64Codec.cpp
  codec/Base64Decode.cpp
  codec/Base64Encode.cpp
  codec/Base64Tables.cpp
  codec/QPCodec.cpp
  codec/QPDecode.cpp
  codec/QPEncode.cpp
  codec/QPTables.cpp
  codec/TextLength.cpp
  header/DecodeHeaderWord.cpp
  header/StrStrNoCase.cpp
  sender/DllMain.cpp
  sender/NorrikSend.cpp
  sender/SampleExports.cpp
  sender/WidenAscii.cpp
)
list(TRANSFORM ZOVOZU_CORE_SOURCES PREPEND ${ZOVOZU_ROOT}/)
set(ZOVOZU_CORE_OPTIONS -fno-exceptions -fno-rtti -nostdinc++)

# The platform's declarations, for code that is built against them. The
# device is Unicode-only: TEXT("...") and the W forms are wide. On Windows
# the real platform's own headers serve; the stand-in's are for every other
# system, installed in a folder of their own, never as a bare windows.h.
if(NOT TARGET zovozu_platform_headers)
  add_library(zovozu_platform_headers INTERFACE)
  target_compile_definitions(zovozu_platform_headers INTERFACE UNICODE _UNICODE)
  if(NOT WIN32)
    target_include_directories(zovozu_platform_headers INTERFACE
      $<BUILD_INTERFACE:${ZOVOZU_ROOT}/platform/include>
      $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/zovozu-platform>)
    set_target_properties(zovozu_platform_headers PROPERTIES EXPORT_NAME PlatformHeaders)
  endif()
endif()

# zovozu_add_core(<name> STATIC|SHARED unsigned|signed [OPTIONS <option>...])
#
# SHARED is the library as hosts load it, exporting its entries. STATIC is a
# copy that tests and tools link directly, not through the library's exports;
# OPTIONS go to the core's own sources only (a forced include, say).
function(zovozu_add_core name kind char)
  cmake_parse_arguments(PARSE_ARGV 3 core "" "" "OPTIONS")
  add_library(${name} ${kind} ${ZOVOZU_CORE_SOURCES})
  target_compile_options(${name} PRIVATE ${ZOVOZU_CORE_OPTIONS} -f${char}-char ${core_OPTIONS})
  # The sender waits on the network: it is built for size, which keeps the
  # 32-bit DLL within its 32 KB (at -O2 it was 84 bytes past, at -O3 more).
  # (A function's source properties hold in its caller's folder, the target's.)
  set_property(SOURCE ${ZOVOZU_ROOT}/sender/NorrikSend.cpp PROPERTY COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Os>)
  if(kind STREQUAL "SHARED")
    # Hosts see the public header only; the platform's declarations are the
    # library's own business.
    target_link_libraries(${name} PRIVATE zovozu_platform_headers)
    target_compile_definitions(${name} PRIVATE ZOVOZUDOZ_EXPORTS)
    target_include_directories(${name} PRIVATE ${ZOVOZU_ROOT}
      PUBLIC $<BUILD_INTERFACE:${ZOVOZU_ROOT}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    return()
  endif()
  target_link_libraries(${name} PUBLIC zovozu_platform_headers)
  target_compile_definitions(${name} PUBLIC ZOVOZUDOZ_STATIC)
  target_include_directories(${name} PUBLIC ${ZOVOZU_ROOT})
endfunction()
