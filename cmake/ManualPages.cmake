# A manual page for each tool, made from its own --help and --version by
# help2man, so that the page never drifts from the tool; gzipped as man and
# Debian's packages expect. Tools that cannot run here (cross builds) get none.
option(ZOVOZU_MANUAL_PAGES "Make a manual page for each tool from its --help (needs help2man)" ON)
if(ZOVOZU_MANUAL_PAGES AND NOT CMAKE_CROSSCOMPILING)
  find_program(ZOVOZU_HELP2MAN help2man)
  if(NOT ZOVOZU_HELP2MAN)
    message(FATAL_ERROR "help2man was not found; it makes the tools' manual pages. "
      "Install it (apt-get install help2man), or configure with -DZOVOZU_MANUAL_PAGES=OFF.")
  endif()
endif()

# zovozu_add_manual_page(NAME PROGRAM SUMMARY [DEPENDS ...]): man1/NAME.1.gz
# from running PROGRAM (a target's file or a script).
function(zovozu_add_manual_page name program summary)
  if(NOT ZOVOZU_MANUAL_PAGES OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${ZOVOZU_HELP2MAN} --no-info --name=${summary} --output=${page} ${program}
    COMMAND gzip -9nf ${page}
    DEPENDS ${ARGN}
    COMMENT "Manual page of ${name}"
    VERBATIM)
  add_custom_target(manual_page_${name} ALL DEPENDS ${page}.gz)
  set_property(GLOBAL APPEND PROPERTY ZOVOZU_MANUAL_PAGE_FILES ${page}.gz)
endfunction()
