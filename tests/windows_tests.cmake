# ZovozuDOZ.dll as Windows hosts take it: its export and import tables read
# from the built file, the system's loader under Wine, and the end-to-end
# exchange over Wine's own internet library.
zovozu_python_test(dll.tables dll_tables_test.py
  ENVIRONMENT "ZOVOZU_DLL=$<TARGET_FILE:ZovozuDOZ>;ZOVOZU_OBJDUMP=${ZOVOZU_OBJDUMP};ZOVOZU_DLL_MAX_BYTES=$<IF:$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>,32768,0>")

add_executable(dll_loading_tests dll_loading_test.cpp)
target_link_libraries(dll_loading_tests PRIVATE GTest::gtest_main)
add_dependencies(dll_loading_tests ZovozuDOZ)
zovozu_discover_tests(dll_loading_tests dll)

add_executable(dll_linking_tests dll_linking_test.cpp)
target_link_libraries(dll_linking_tests PRIVATE ZovozuDOZ GTest::gtest_main)
zovozu_discover_tests(dll_linking_tests dll)

# The loader's own trace shows the DLL's entry called for every reason.
zovozu_python_test(dll.entry_for_every_reason dll_entry_test.py
  ENVIRONMENT "WINE_ENV=${ZOVOZU_WINE_ENV};LOADING_TESTS=$<TARGET_FILE:dll_loading_tests>")

add_executable(dll_send_host dll_send_host.cpp)
target_link_options(dll_send_host PRIVATE -municode)
add_dependencies(dll_send_host ZovozuDOZ)
# The exchange step by step over the system's internet library.
add_executable(end_then_read_probe end_then_read_probe.cpp)
target_include_directories(end_then_read_probe PRIVATE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(end_then_read_probe PRIVATE UNICODE _UNICODE)
target_link_libraries(end_then_read_probe PRIVATE wininet)

# End to end over Wine's internet library, in private namespaces (as root);
# with ZOVOZU_STANDIN_SEND_HOST (a Linux build's standin_send_host) every case
# runs through the stand-in too, side by side, into conformance.md. The
# stalls that wait out the real deadlines (over a minute) run on i686 only.
set(ZOVOZU_STANDIN_SEND_HOST "" CACHE FILEPATH "standin_send_host of a Linux build, to compare the stand-in with")
zovozu_python_test(dll.end_to_end windows_end_to_end_test.py TIMEOUT 900
  ENVIRONMENT "WINE_ENV=${ZOVOZU_WINE_ENV};WINE_PREFIX_SOURCE=${ZOVOZU_WINEPREFIX};SEND_HOST=$<TARGET_FILE:dll_send_host>;PROBE=$<TARGET_FILE:end_then_read_probe>;NORRIK_SEND_EXE=$<TARGET_FILE:norrik-send>;STANDIN_SEND_HOST=${ZOVOZU_STANDIN_SEND_HOST};CONFORMANCE_TABLE=${CMAKE_BINARY_DIR}/conformance.md;SLOW_STALLS=$<IF:$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>,1,0>")

# status-service --run with a host under Wine: the real DLL and the system's
# internet library reach the service by its name; each fault kind as they
# meet it (the rows that wait out a deadline on i686 only).
zovozu_python_test(tool.status_service_run_wine status_service_run_test.py ARGS windows TIMEOUT 300
  ENVIRONMENT "STATUS_SERVICE=${PROJECT_SOURCE_DIR}/tools/status-service;WINE_ENV=${ZOVOZU_WINE_ENV};WINE_PREFIX_SOURCE=${ZOVOZU_WINEPREFIX};NORRIK_SEND_EXE=$<TARGET_FILE:norrik-send>;SLOW_STALLS=$<IF:$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>,1,0>")

# The device's ANSI code page: Wine's library under locales of 1252, 932 and
# 1251 and the stand-in told the same, side by side; norrik-send.exe counting
# in it. Needs a Linux build's standin_send_host.
if(ZOVOZU_STANDIN_SEND_HOST)
  zovozu_python_test(dll.code_pages code_page_conformance_test.py TIMEOUT 600
    ENVIRONMENT "WINE_ENV=${ZOVOZU_WINE_ENV};WINE_PREFIX_SOURCE=${ZOVOZU_WINEPREFIX};SEND_HOST=$<TARGET_FILE:dll_send_host>;NORRIK_SEND_EXE=$<TARGET_FILE:norrik-send>;STANDIN_SEND_HOST=${ZOVOZU_STANDIN_SEND_HOST};CODE_PAGE_TABLE=${CMAKE_BINARY_DIR}/code-pages.md")
endif()

zovozu_python_test(tool.norrik_send_exe norrik_send_exe_test.py
  ENVIRONMENT "WINE_ENV=${ZOVOZU_WINE_ENV};NORRIK_SEND_EXE=$<TARGET_FILE:norrik-send>")

# Hosts built in the platform's own compiler's ABI: clang for *-windows-msvc
# over the toolchain's SDK headers (which want a GNU-compatible compiler and,
# for i686, _X86_), linked by lld-link with no C runtime, one against each
# import library. They call every export by its decorated name.
find_program(ZOVOZU_CLANG NAMES clang clang-14)
find_program(ZOVOZU_LLD_LINK NAMES lld-link lld-link-14)
find_program(ZOVOZU_LLVM_READOBJ NAMES llvm-readobj llvm-readobj-14)
if(NOT ZOVOZU_CLANG OR NOT ZOVOZU_LLD_LINK OR NOT ZOVOZU_LLVM_READOBJ)
  message(FATAL_ERROR "The Windows tests build hosts of the platform compiler's ABI with Debian's clang, lld and "
    "llvm: install them (scripts/test.sh does).")
endif()
set_property(TEST dll.tables APPEND PROPERTY ENVIRONMENT "ZOVOZU_LLVM_READOBJ=${ZOVOZU_LLVM_READOBJ}")

set(msvc_dir ${CMAKE_CURRENT_BINARY_DIR}/msvc_abi)
# The kernel's few calls the host makes, with their stack bytes: i686's
# __stdcall names carry them.
set(msvc_kernel_calls ExitProcess 4 GetFileAttributesW 4 GetModuleHandleW 4 GetProcAddress 8 GetStdHandle 4
  WriteFile 20)
set(msvc_kernel_def "LIBRARY KERNEL32.dll\nEXPORTS\n")
while(msvc_kernel_calls)
  list(POP_FRONT msvc_kernel_calls call bytes)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    string(APPEND call "@${bytes}")
  endif()
  string(APPEND msvc_kernel_def "    ${call}\n")
endwhile()
file(CONFIGURE OUTPUT ${msvc_dir}/kernel32.def CONTENT "${msvc_kernel_def}")
add_custom_command(OUTPUT ${msvc_dir}/kernel32.lib
  COMMAND ${ZOVOZU_LLVM_DLLTOOL} -m ${ZOVOZU_LLVM_MACHINE} -k -d kernel32.def -l kernel32.lib
  DEPENDS ${msvc_dir}/kernel32.def WORKING_DIRECTORY ${msvc_dir} VERBATIM)
set(msvc_compile ${ZOVOZU_CLANG} --target=${ZOVOZU_MSVC_TARGET} -fgnuc-version=4.2.1 -DUNICODE -D_UNICODE
  -fno-builtin -O2 -Wall -Wextra -Werror -I${PROJECT_SOURCE_DIR}/include -isystem ${CMAKE_FIND_ROOT_PATH}/include)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  list(APPEND msvc_compile -D_X86_)
endif()
add_custom_command(OUTPUT ${msvc_dir}/msvc_abi_host.obj
  COMMAND ${msvc_compile} -fno-exceptions -fno-rtti -c ${CMAKE_CURRENT_SOURCE_DIR}/msvc_abi_host.cpp
    -o msvc_abi_host.obj
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/msvc_abi_host.cpp ${PROJECT_SOURCE_DIR}/include/ZovozuDOZ.h
  WORKING_DIRECTORY ${msvc_dir} VERBATIM)
# The header as a C11 host of that compiler sees it, and the run-time
# loading example as that compiler takes it.
set(msvc_objects)
foreach(source tests/public_header_c_test.c examples/windows/load_at_run_time.c)
  get_filename_component(object ${source} NAME_WE)
  add_custom_command(OUTPUT ${msvc_dir}/${object}.obj
    COMMAND ${msvc_compile} -std=c11 -c ${PROJECT_SOURCE_DIR}/${source} -o ${object}.obj
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/include/ZovozuDOZ.h
    WORKING_DIRECTORY ${msvc_dir} VERBATIM)
  list(APPEND msvc_objects ${msvc_dir}/${object}.obj)
endforeach()
set(msvc_hosts)
foreach(implib ZovozuDOZ.lib libZovozuDOZ.dll.a)
  string(MAKE_C_IDENTIFIER ${implib} implib_id)
  set(host ${CMAKE_BINARY_DIR}/bin/msvc-abi-host-${implib_id}.exe)
  add_custom_command(OUTPUT ${host}
    COMMAND ${ZOVOZU_LLD_LINK} /nologo /entry:Start /subsystem:console /nodefaultlib /out:${host}
      msvc_abi_host.obj $<TARGET_LINKER_FILE_DIR:ZovozuDOZ>/${implib} kernel32.lib
    DEPENDS ${msvc_dir}/msvc_abi_host.obj ${msvc_dir}/kernel32.lib ZovozuDOZ $<TARGET_LINKER_FILE:ZovozuDOZ>
    WORKING_DIRECTORY ${msvc_dir} VERBATIM)
  list(APPEND msvc_hosts ${host})
  add_test(NAME dll.msvc_abi_host.${implib_id} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${host}
    WORKING_DIRECTORY ${msvc_dir})
endforeach()
add_custom_target(msvc_abi_hosts ALL DEPENDS ${msvc_hosts} ${msvc_objects})

# The example that loads the DLL at run time, built as a user builds it.
add_subdirectory(${PROJECT_SOURCE_DIR}/examples/windows ${CMAKE_BINARY_DIR}/examples/windows)
add_dependencies(load-at-run-time ZovozuDOZ)
zovozu_python_test(dll.load_at_run_time_example load_at_run_time_test.py
  ENVIRONMENT "WINE_ENV=${ZOVOZU_WINE_ENV};EXAMPLE=$<TARGET_FILE:load-at-run-time>")

# Many posts in one process through the DLL under Wine, in private
# namespaces (as root): one thread, then eight at once.
add_executable(load_host load_host.cpp)
target_link_libraries(load_host PRIVATE ZovozuDOZ)
foreach(threads 1 8)
  zovozu_python_test(dll.load.threads_${threads} load_test.py TIMEOUT 900
    ENVIRONMENT "LOAD_HOST=$<TARGET_FILE:load_host>;POSTS=1000;THREADS=${threads};WINE_ENV=${ZOVOZU_WINE_ENV};WINE_PREFIX_SOURCE=${ZOVOZU_WINEPREFIX}")
endforeach()
