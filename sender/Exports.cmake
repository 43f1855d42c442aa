# The library's exports, described once; the Windows .def files and the
# shared object's version script are made from this list.
#
# Each entry: ORDINAL|GCC NAME|WINDOWS DEFINITION|NAME, 32-BIT|NAME, 64-BIT|KIND
#   GCC NAME: the definition's name under GCC's (Itanium) mangling, which the
#     shared object exports and GCC hosts of the header link against;
#   WINDOWS DEFINITION: the function of the Windows build behind the export
#     (the constructor is one that returns `this`, as the platform's ABI has it);
#   NAME, 32-BIT / 64-BIT: the export's name on Windows, as the platform's own
#     C++ compiler decorates it for each width;
#   KIND: CODE or DATA.
set(ZOVOZU_EXPORTS
  "1|NorrikSend|NorrikSend|NorrikSend|NorrikSend|CODE"
  "2|_ZN10CZOVOZUDOZC1Ev|ZovozuSampleConstructor|??0CZOVOZUDOZ@@QAE@XZ|??0CZOVOZUDOZ@@QEAA@XZ|CODE"
  "3|_ZN10CZOVOZUDOZaSERKS_|_ZN10CZOVOZUDOZaSERKS_|??4CZOVOZUDOZ@@QAEAAV0@ABV0@@Z|??4CZOVOZUDOZ@@QEAAAEAV0@AEBV0@@Z|CODE"
  "4|_Z11fnZOVOZUDOZv|_Z11fnZOVOZUDOZv|?fnZOVOZUDOZ@@YAHXZ|?fnZOVOZUDOZ@@YAHXZ|CODE"
  "5|nZOVOZUDOZ|nZOVOZUDOZ|?nZOVOZUDOZ@@3HA|?nZOVOZUDOZ@@3HA|DATA"
)

# zovozu_write_def_files(DIRECTORY WIDTH): DIRECTORY/ZovozuDOZ.def, the DLL's
# export table for WIDTH (32 or 64), from which the import library of the
# platform's own compiler is made; and DIRECTORY/libZovozuDOZ.def, the same
# with GCC's names imported by ordinal, for the import library of GCC hosts.
function(zovozu_write_def_files directory width)
  if(width EQUAL 32)
    set(name_field 3)
    set(width_text "32-bit, i686")
  else()
    set(name_field 4)
    set(width_text "64-bit, x86_64")
  endif()
  string(CONCAT def "; ZovozuDOZ.dll's export table (${width_text}), made from sender/Exports.cmake: hosts\n"
          "; find NorrikSend and the sample exports by these ordinals, and by these names,\n"
          "; which are the ones the platform's own C++ compiler gives them. After \"=\"\n"
          "; stands the function of this build behind each name. Import libraries for\n"
          "; that compiler's linkers are made from this file (llvm-dlltool -d,\n"
          "; lld-link /def:, lib /def:).\n"
          "LIBRARY ZovozuDOZ.dll\nEXPORTS\n")
  string(CONCAT gcc_imports "; GCC's names for the sample exports, as the public header declares them,\n"
                  "; imported by ordinal (GCC hosts link libZovozuDOZ.dll.a, made from this file).\n")
  foreach(entry IN LISTS ZOVOZU_EXPORTS)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 ordinal)
    list(GET fields 1 gcc_name)
    list(GET fields 2 definition)
    list(GET fields ${name_field} name)
    list(GET fields 5 kind)
    set(data "")
    if(kind STREQUAL "DATA")
      set(data " DATA")
    endif()
    if(name STREQUAL definition)
      string(APPEND def "    ${name} @${ordinal}${data}\n")
    else()
      string(APPEND def "    ${name}=${definition} @${ordinal}${data}\n")
    endif()
    if(NOT gcc_name STREQUAL name)
      string(APPEND gcc_imports "    ${gcc_name} @${ordinal} NONAME${data}\n")
    endif()
  endforeach()
  # GENERATE writes a file only when its content changes, and reads no @VAR@.
  file(GENERATE OUTPUT ${directory}/ZovozuDOZ.def CONTENT "${def}")
  file(GENERATE OUTPUT ${directory}/libZovozuDOZ.def CONTENT "${def}${gcc_imports}")
endfunction()

# zovozu_write_version_script(FILE): the shared object's version script,
# exporting the GCC names and nothing else.
function(zovozu_write_version_script file)
  set(script "/* Made from sender/Exports.cmake. */\n{\n  global:\n")
  foreach(entry IN LISTS ZOVOZU_EXPORTS)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 1 gcc_name)
    string(APPEND script "    ${gcc_name};\n")
  endforeach()
  string(APPEND script "  local: *;\n};\n")
  file(GENERATE OUTPUT ${file} CONTENT "${script}")
endfunction()
