# Programs of a Windows build run under Wine, through wine-env in the build
# folder, with a Wine prefix of the build's own (created on first use).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ZOVOZU_WINE wine REQUIRED)
  set(ZOVOZU_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(ZOVOZU_WINE_ENV ${CMAKE_BINARY_DIR}/wine-env)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-env.in ${ZOVOZU_WINE_ENV}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOVOZU_WINE_ENV} ${ZOVOZU_WINE})
endif()
