# Debian's packages, laid out as Debian's own library packages are: each
# runtime library in a package named after its soname (with its shlibs file
# and the ldconfig trigger), one -dev package, and the tools in a package of
# their own. Each carries its copyright file and changelog; the
# dependencies come from dpkg-shlibdeps. lintian reads them without errors.
if(CMAKE_VERSION VERSION_LESS 3.20)
  message(FATAL_ERROR "Debian's packages are made with CMake 3.20 or newer (this is ${CMAKE_VERSION})")
endif()
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "ZOVOZU_DEBIAN_PACKAGES lays files out for /usr: configure with -DCMAKE_INSTALL_PREFIX=/usr")
endif()
set(zovozu_debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
# The changelog's newest entry is the version being packaged.
file(STRINGS ${zovozu_debian_dir}/changelog zovozu_changelog_head LIMIT_COUNT 1)
if(NOT zovozu_changelog_head MATCHES "^zovozudoz \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog starts with \"${zovozu_changelog_head}\": "
    "its newest entry must be for ${PROJECT_VERSION}")
endif()

set(zovozu_soversion ${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzovozudoz${zovozu_soversion})
set(CPACK_DEBIAN_PLATFORM_PACKAGE_NAME libzovozuplatform${zovozu_soversion})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzovozudoz-dev)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zovozudoz-tools)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zovozudoz)

# Every package: /usr/share/doc/PACKAGE/copyright and changelog.gz (a native
# package's changelog, compressed as Debian's policy asks).
set(zovozu_changelog_gz ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${zovozu_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${zovozu_debian_dir}/changelog ${PROJECT_BINARY_DIR}/debian/changelog
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${zovozu_debian_dir}/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${zovozu_changelog_gz})
foreach(component Runtime Platform Development Tools Python)
  string(TOUPPER ${component} upper)
  install(FILES ${zovozu_debian_dir}/copyright ${zovozu_changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Platform Development Tools Python)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLdconfigTrigger.cmake)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# dpkg-shlibdeps sees one package at a time: the libraries of our other
# packages are found in the build tree, and the dependencies on those
# packages are the components' own (exact version, as they are built together).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/sender ${PROJECT_BINARY_DIR}/platform)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zovozudoz.example.invalid/")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "library that posts a status to the status web service
libZovozuDOZ's NorrikSend posts a status to the status web service over
HTTP with Basic authentication and writes the service's reply into a file.
The library also carries base64 and quoted-printable codecs and a decoder
for MIME encoded-words in header lines.")
set(CPACK_DEBIAN_PLATFORM_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PLATFORM_DESCRIPTION "platform library of libZovozuDOZ, over libcurl
libZovozuPlatform provides the device platform's internet and file
functions that libZovozuDOZ calls, over libcurl and POSIX, with controls
that route the status service's host to another address.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "library that posts a status to the status web service - development files
The headers, the development links, the CMake package (find_package
ZovozuDOZ) and the pkg-config file (zovozudoz) for building hosts of
libZovozuDOZ, with the project's documents.")
set(CPACK_COMPONENT_RUNTIME_DEPENDS Platform)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime Platform)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION net)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "tools to post a status to the status web service
norrik-send posts a status through libZovozuDOZ and saves the reply;
zovozu-codec runs the library's base64, quoted-printable and header-line
decoders on standard input; status-service is a local status web service
to post to.")
# status-service is a Python program: dpkg-shlibdeps cannot see that.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS python3)
set(CPACK_COMPONENT_TOOLS_DEPENDS Runtime Platform)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "Python module that posts a status to the status web service
zovozudoz calls libZovozuDOZ's NorrikSend from Python through ctypes,
with every text passed as UTF-16, the status form-encoded and the limits
checked in the device's ANSI code page before anything is sent.")
# Pure Python that loads the library: the library's own architecture.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS python3)
set(CPACK_COMPONENT_PYTHON_DEPENDS Runtime Platform)
