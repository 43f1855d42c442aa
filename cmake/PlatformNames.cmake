# The stand-in's names, read from their one list in platform/Operations.h
# into ZOVOZU_PLATFORM_OPERATIONS, ZOVOZU_PLATFORM_CORE_OPERATIONS (those the
# core calls), ZOVOZU_PLATFORM_CONTROLS and ZOVOZU_PLATFORM_SEAM_CALLS.

set(zovozu_names_file ${CMAKE_CURRENT_LIST_DIR}/../platform/Operations.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zovozu_names_file})
file(READ ${zovozu_names_file} zovozu_names_text)
string(REGEX MATCHALL "#define ZOVOZU_PLATFORM_[A-Z_]+\\(X\\)|X\\([A-Za-z0-9_]+(, [A-Z]+)?\\)"
  zovozu_name_tokens "${zovozu_names_text}")
foreach(kind OPERATIONS CORE_OPERATIONS CONTROLS SEAM_CALLS)
  set(ZOVOZU_PLATFORM_${kind} "")
endforeach()
set(zovozu_list "")
foreach(token IN LISTS zovozu_name_tokens)
  if(token MATCHES "^#define ZOVOZU_PLATFORM_([A-Z_]+)\\(X\\)")
    set(zovozu_list ${CMAKE_MATCH_1})
  elseif(token MATCHES "X\\(([A-Za-z0-9_]+)(, ([A-Z]+))?\\)")
    list(APPEND ZOVOZU_PLATFORM_${zovozu_list} ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_3 STREQUAL "CORE")
      list(APPEND ZOVOZU_PLATFORM_CORE_OPERATIONS ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
if(NOT ZOVOZU_PLATFORM_OPERATIONS OR NOT ZOVOZU_PLATFORM_CORE_OPERATIONS
   OR NOT ZOVOZU_PLATFORM_CONTROLS OR NOT ZOVOZU_PLATFORM_SEAM_CALLS)
  message(FATAL_ERROR "platform/Operations.h: a list of names could not be read")
endif()
