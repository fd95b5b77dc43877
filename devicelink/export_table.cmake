# SPDX-License-Identifier: MIT
# Reads the table of the C interface (exports.txt) and writes what the build
# and the checks take from it into the build folder:
#
#   kestlink.map        the Linux version script: these names and nothing else
#   kestlink.def        the 64-bit DLL's names and ordinals
#   kestlink-x86.def    the 32-bit DLL's: each __stdcall name with its
#                       argument bytes (KX_ReadData@8), ordinals alike
#   kestlink_exports.h  KESTLINK_EXPORTS(X): X(ordinal, name, argument bytes)
#                       for each row, for the probe that binds ordinals
#   kestlink_exports.list  "NAME ORDINAL" a line, for the export checks
#
# Sets KESTLINK_EXPORT_COUNT and KESTLINK_EXPORT_FILES_DIR.
set(kestlink_export_table ${CMAKE_CURRENT_LIST_DIR}/exports.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kestlink_export_table})
set(KESTLINK_EXPORT_FILES_DIR ${CMAKE_CURRENT_BINARY_DIR}/exports)

file(STRINGS ${kestlink_export_table} kestlink_export_rows REGEX "^[0-9]")
set(map "/* Written by the build from exports.txt. */\n{\n  global:\n")
set(def "; Written by the build from exports.txt.\nLIBRARY kestlink\nEXPORTS\n")
set(def_x86 "${def}")
set(header "/* Written by the build from exports.txt. */\n#define KESTLINK_EXPORTS(X) \\\n")
set(list "")
set(KESTLINK_EXPORT_COUNT 0)
set(expected_ordinal 1)
foreach(row IN LISTS kestlink_export_rows)
  if(NOT row MATCHES "^([0-9]+) *\\| *([A-Za-z_0-9]+) *\\| *(.*[^ ]) *$")
    message(FATAL_ERROR "exports.txt: a row that is not \"ordinal | name | arguments\": ${row}")
  endif()
  set(ordinal ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  set(arguments "${CMAKE_MATCH_3}")
  if(NOT ordinal EQUAL expected_ordinal)
    message(FATAL_ERROR "exports.txt: ${name} has ordinal ${ordinal}, expected ${expected_ordinal}")
  endif()
  math(EXPR expected_ordinal "${ordinal} + 1")
  # Every argument is a pointer or an integer of 32 bits or fewer, each of
  # which takes 4 bytes on the 32-bit stack.
  if(arguments STREQUAL "void")
    set(bytes 0)
  else()
    string(REGEX REPLACE "[^,]" "" commas "${arguments}")
    string(LENGTH "${commas}" count)
    math(EXPR bytes "4 * (${count} + 1)")
  endif()
  string(APPEND map "    ${name};\n")
  string(APPEND def "    ${name} @${ordinal}\n")
  string(APPEND def_x86 "    ${name}@${bytes} @${ordinal}\n")
  string(APPEND header "    X(${ordinal}, ${name}, ${bytes}) \\\n")
  string(APPEND list "${name} ${ordinal}\n")
  math(EXPR KESTLINK_EXPORT_COUNT "${KESTLINK_EXPORT_COUNT} + 1")
endforeach()
string(APPEND map "  local:\n    *;\n};\n")
string(APPEND header "\n")

# Written only when changed, so that an unchanged table relinks nothing.
function(kestlink_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()
kestlink_write_if_changed(${KESTLINK_EXPORT_FILES_DIR}/kestlink.map "${map}")
kestlink_write_if_changed(${KESTLINK_EXPORT_FILES_DIR}/kestlink.def "${def}")
kestlink_write_if_changed(${KESTLINK_EXPORT_FILES_DIR}/kestlink-x86.def "${def_x86}")
kestlink_write_if_changed(${KESTLINK_EXPORT_FILES_DIR}/kestlink_exports.h "${header}")
kestlink_write_if_changed(${KESTLINK_EXPORT_FILES_DIR}/kestlink_exports.list "${list}")
