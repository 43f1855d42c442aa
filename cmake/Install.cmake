# What `cmake --install` puts where, and the package hosts find it by:
# find_package(ZovozuDOZ) (targets ZovozuDOZ::ZovozuDOZ, which carries the
# platform library and its headers, and ZovozuDOZ::Platform for the routing
# controls) and pkg-config zovozudoz.
if(NOT TARGET ZovozuDOZ)
  return() # the ARM build: the core and its tests only
endif()
include(CMakePackageConfigHelpers)

# In-tree hosts (add_subdirectory) use the same names.
add_library(ZovozuDOZ::ZovozuDOZ ALIAS ZovozuDOZ)
set(zovozu_targets ZovozuDOZ)
if(TARGET ZovozuPlatform)
  add_library(ZovozuDOZ::Platform ALIAS ZovozuPlatform)
  list(APPEND zovozu_targets ZovozuPlatform zovozu_platform_headers)
  # Installed, the libraries and the tools find each other beside or
  # relative to themselves, never in the build tree.
  file(RELATIVE_PATH zovozu_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(ZovozuDOZ ZovozuPlatform PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(norrik-send zovozu-codec PROPERTIES INSTALL_RPATH "$ORIGIN/${zovozu_bin_to_lib}")
  install(FILES platform/include/windows.h platform/include/wininet.h platform/include/ZovozuPlatformControl.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zovozu-platform)
  install(TARGETS zovozu-codec RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(PROGRAMS tools/status-service DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(TARGETS ${zovozu_targets} EXPORT ZovozuDOZTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES include/ZovozuDOZ.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS norrik-send RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  # Beside libZovozuDOZ.dll.a (GCC hosts), ZovozuDOZ.lib for hosts of the
  # platform's own compiler, and the .def file each is made from.
  install(FILES ${CMAKE_BINARY_DIR}/sender/ZovozuDOZ.lib ${CMAKE_BINARY_DIR}/sender/ZovozuDOZ.def
    ${CMAKE_BINARY_DIR}/sender/libZovozuDOZ.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

set(zovozu_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZovozuDOZ)
install(EXPORT ZovozuDOZTargets NAMESPACE ZovozuDOZ:: DESTINATION ${zovozu_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZovozuDOZConfig.cmake.in
  ${CMAKE_BINARY_DIR}/ZovozuDOZConfig.cmake INSTALL_DESTINATION ${zovozu_package_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZovozuDOZConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ZovozuDOZConfig.cmake ${CMAKE_BINARY_DIR}/ZovozuDOZConfigVersion.cmake
  DESTINATION ${zovozu_package_dir})
if(NOT WIN32)
  file(RELATIVE_PATH zovozu_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/zovozudoz.pc.in ${CMAKE_BINARY_DIR}/zovozudoz.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/zovozudoz.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

install(FILES README.md CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
