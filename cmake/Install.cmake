# What `cmake --install` puts where, and the package hosts find it by:
# find_package(ZovozuDOZ) (targets ZovozuDOZ::ZovozuDOZ, which carries the
# platform library and its headers, and ZovozuDOZ::Platform for the routing
# controls) and pkg-config zovozudoz.
#
# Every file belongs to one component, which is one Debian package
# (cmake/DebianPackages.cmake): Runtime (the library), Platform (the platform
# library), Development (headers, links, CMake and pkg-config files, the
# documents), Tools (the tools and their manual pages) and Python (the
# module).
if(NOT TARGET ZovozuDOZ)
  return() # the ARM build: the core and its tests only
endif()
include(CMakePackageConfigHelpers)
option(ZOVOZU_DEBIAN_PACKAGES
  "Lay the install out as Debian's packages (with -DCMAKE_INSTALL_PREFIX=/usr; cpack makes them)" OFF)
if(ZOVOZU_DEBIAN_PACKAGES)
  # Debian keeps a package's documents under its own name.
  set(zovozu_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/libzovozudoz-dev)
else()
  set(zovozu_doc_dir ${CMAKE_INSTALL_DOCDIR})
endif()

# In-tree hosts (add_subdirectory) use the same names.
add_library(ZovozuDOZ::ZovozuDOZ ALIAS ZovozuDOZ)
if(TARGET ZovozuPlatform)
  add_library(ZovozuDOZ::Platform ALIAS ZovozuPlatform)
  # Installed, the libraries and the tools find each other beside or
  # relative to themselves, never in the build tree.
  file(RELATIVE_PATH zovozu_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(ZovozuDOZ ZovozuPlatform PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(norrik-send zovozu-codec PROPERTIES INSTALL_RPATH "$ORIGIN/${zovozu_bin_to_lib}")
  install(FILES platform/include/windows.h platform/include/wininet.h platform/include/ZovozuPlatformControl.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zovozu-platform COMPONENT Development)
  install(TARGETS ZovozuPlatform EXPORT ZovozuDOZTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Platform NAMELINK_COMPONENT Development)
  install(TARGETS zovozu_platform_headers EXPORT ZovozuDOZTargets)
  install(TARGETS zovozu-codec RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  install(PROGRAMS tools/status-service DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
  # The service's package, where its launcher looks: ../share/zovozudoz.
  install(DIRECTORY tools/status_service DESTINATION ${CMAKE_INSTALL_DATADIR}/zovozudoz COMPONENT Tools
    PATTERN __pycache__ EXCLUDE)
endif()

install(TARGETS ZovozuDOZ EXPORT ZovozuDOZTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(FILES include/ZovozuDOZ.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
install(TARGETS norrik-send RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
get_property(zovozu_manual_pages GLOBAL PROPERTY ZOVOZU_MANUAL_PAGE_FILES)
if(zovozu_manual_pages)
  install(FILES ${zovozu_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tools)
endif()
if(WIN32)
  # Beside libZovozuDOZ.dll.a (GCC hosts), ZovozuDOZ.lib for hosts of the
  # platform's own compiler, and the .def file each is made from.
  install(FILES ${CMAKE_BINARY_DIR}/sender/ZovozuDOZ.lib ${CMAKE_BINARY_DIR}/sender/ZovozuDOZ.def
    ${CMAKE_BINARY_DIR}/sender/libZovozuDOZ.def DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()

set(zovozu_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZovozuDOZ)
install(EXPORT ZovozuDOZTargets NAMESPACE ZovozuDOZ:: DESTINATION ${zovozu_package_dir} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZovozuDOZConfig.cmake.in
  ${CMAKE_BINARY_DIR}/ZovozuDOZConfig.cmake INSTALL_DESTINATION ${zovozu_package_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ZovozuDOZConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ZovozuDOZConfig.cmake ${CMAKE_BINARY_DIR}/ZovozuDOZConfigVersion.cmake
  DESTINATION ${zovozu_package_dir} COMPONENT Development)
if(NOT WIN32)
  if(ZOVOZU_DEBIAN_PACKAGES)
    # In the system's folders: found without help, at a fixed place.
    set(zovozu_pc_prefix ${CMAKE_INSTALL_PREFIX})
    set(zovozu_pc_run_path "")
  else()
    # Relocatable: the prefix is wherever the file was installed, and hosts
    # find the library there when they run.
    file(RELATIVE_PATH zovozu_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
    set(zovozu_pc_prefix "\${pcfiledir}/${zovozu_pc_to_prefix}")
    set(zovozu_pc_run_path "-Wl,-rpath,\${libdir} ")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/zovozudoz.pc.in ${CMAKE_BINARY_DIR}/zovozudoz.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/zovozudoz.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endif()

# The Python module, where Debian's python3 finds it (beside bin/ in a
# Windows zip).
if(WIN32)
  set(zovozu_python_dir python)
else()
  set(zovozu_python_dir lib/python3/dist-packages)
endif()
install(DIRECTORY python/zovozudoz DESTINATION ${zovozu_python_dir} COMPONENT Python PATTERN __pycache__ EXCLUDE)

install(FILES README.md CHANGELOG.md DESTINATION ${zovozu_doc_dir} COMPONENT Development)
if(NOT ZOVOZU_DEBIAN_PACKAGES)
  install(FILES LICENSE DESTINATION ${zovozu_doc_dir} COMPONENT Development) # Debian's is its copyright file
endif()
install(DIRECTORY docs/ DESTINATION ${zovozu_doc_dir} COMPONENT Development FILES_MATCHING PATTERN "*.md")
