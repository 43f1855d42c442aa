# Programs of a Windows build (its tests and benchmarks) run under Wine,
# through wine-env in the build folder, with a Wine prefix of the build's own
# (created on first use).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND (NOT DEFINED BUILD_TESTING OR BUILD_TESTING OR ZOVOZU_BENCHMARKS))
  find_program(ZOVOZU_WINE wine)
  if(NOT ZOVOZU_WINE)
    message(FATAL_ERROR "The tests of a Windows build run under Wine, and there is none: install it "
      "(scripts/test.sh does), or build without tests (-DBUILD_TESTING=OFF, as scripts/build-windows.sh does).")
  endif()
  set(ZOVOZU_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(ZOVOZU_WINE_ENV ${CMAKE_BINARY_DIR}/wine-env)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-env.in ${ZOVOZU_WINE_ENV}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOVOZU_WINE_ENV} ${ZOVOZU_WINE})
endif()
