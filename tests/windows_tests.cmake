# ZovozuDOZ.dll as Windows hosts take it: its export and import tables read
# from the built file, the system's loader under Wine, and the end-to-end
# exchange over Wine's own internet library.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_test(NAME dll.tables
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/dll_tables_test.py)
set_tests_properties(dll.tables PROPERTIES ENVIRONMENT
  "ZOVOZU_DLL=$<TARGET_FILE:ZovozuDOZ>;ZOVOZU_OBJDUMP=${ZOVOZU_OBJDUMP};ZOVOZU_DLL_MAX_BYTES=$<IF:$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>,32768,0>")

add_executable(dll_loading_tests dll_loading_test.cpp)
target_link_libraries(dll_loading_tests PRIVATE GTest::gtest_main)
add_dependencies(dll_loading_tests ZovozuDOZ)
gtest_discover_tests(dll_loading_tests TEST_PREFIX "dll." DISCOVERY_TIMEOUT 60)

add_executable(dll_linking_tests dll_linking_test.cpp)
target_link_libraries(dll_linking_tests PRIVATE ZovozuDOZ GTest::gtest_main)
gtest_discover_tests(dll_linking_tests TEST_PREFIX "dll." DISCOVERY_TIMEOUT 60)

# The loader's own trace shows the DLL's entry called for every reason.
add_test(NAME dll.entry_for_every_reason
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/dll_entry_test.py)
set_tests_properties(dll.entry_for_every_reason PROPERTIES ENVIRONMENT
  "WINE_ENV=${ZOVOZU_WINE_ENV};LOADING_TESTS=$<TARGET_FILE:dll_loading_tests>")

add_executable(dll_send_host dll_send_host.cpp)
target_link_options(dll_send_host PRIVATE -municode)
add_dependencies(dll_send_host ZovozuDOZ)

# End to end over Wine's internet library, in private namespaces (as root);
# with ZOVOZU_STANDIN_SEND_HOST (a Linux build's standin_send_host) every case
# runs through the stand-in too, side by side, into conformance.md.
set(ZOVOZU_STANDIN_SEND_HOST "" CACHE FILEPATH "standin_send_host of a Linux build, to compare the stand-in with")
add_test(NAME dll.end_to_end
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows_end_to_end_test.py)
set_tests_properties(dll.end_to_end PROPERTIES TIMEOUT 900 ENVIRONMENT
  "WINE_ENV=${ZOVOZU_WINE_ENV};WINE_PREFIX_SOURCE=${ZOVOZU_WINEPREFIX};SEND_HOST=$<TARGET_FILE:dll_send_host>;NORRIK_SEND_EXE=$<TARGET_FILE:norrik-send>;STANDIN_SEND_HOST=${ZOVOZU_STANDIN_SEND_HOST};CONFORMANCE_TABLE=${CMAKE_BINARY_DIR}/conformance.md")

add_test(NAME tool.norrik_send_exe COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/norrik_send_exe_test.py)
set_tests_properties(tool.norrik_send_exe PROPERTIES ENVIRONMENT
  "WINE_ENV=${ZOVOZU_WINE_ENV};NORRIK_SEND_EXE=$<TARGET_FILE:norrik-send>")
