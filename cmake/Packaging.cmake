# Packages of the installed tree (cpack in a build folder): a .tar.gz here, or
# Debian's packages when configured with ZOVOZU_DEBIAN_PACKAGES
# (cmake/DebianPackages.cmake), and a .zip from each Windows build.
# scripts/package.sh makes them all.
set(CPACK_PACKAGE_NAME zovozudoz)
set(CPACK_PACKAGE_VENDOR "The ZovozuDOZ developers")
set(CPACK_PACKAGE_CONTACT "The ZovozuDOZ developers <zovozudoz@example.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Archives hold the tree from their own top folder.
set(CPACK_PACKAGING_INSTALL_PREFIX "")
if(WIN32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Posts a status to the status web service and saves its reply")
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME zovozudoz-${PROJECT_VERSION}-windows-i686)
  else()
    set(CPACK_PACKAGE_FILE_NAME zovozudoz-${PROJECT_VERSION}-windows-x86_64)
  endif()
elseif(ZOVOZU_DEBIAN_PACKAGES)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianPackages.cmake)
else()
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Posts a status to the status web service and saves its reply")
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME zovozudoz-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
include(CPack)
