# Run by cpack once it has made Debian's packages (CPACK_POST_BUILD_SCRIPTS).
# CPack has a package with a shared library call ldconfig from its postinst
# and postrm, where Debian's policy asks for the ldconfig trigger instead:
# each package with a shlibs file is made again with the trigger and
# without those two scripts, once they are found to do nothing else.
set(tree ${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS ${tree}/DEBIAN/shlibs)
    continue()
  endif()
  foreach(script postinst postrm)
    file(READ ${tree}/DEBIAN/${script} text)
    string(REGEX REPLACE "#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi|[ \t\n]" ""
      rest "${text}")
    if(NOT rest STREQUAL "")
      message(FATAL_ERROR "${deb}: its ${script} does more than call ldconfig:\n${text}")
    endif()
    file(REMOVE ${tree}/DEBIAN/${script})
  endforeach()
  file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE_RECURSE ${tree})
