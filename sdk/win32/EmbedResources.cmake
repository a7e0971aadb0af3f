# Writes the resource table source of one module: cmake -DSPEC=<list> -DOUTPUT=<cpp> -P this.
# Each line of SPEC is "<type> <id> <file>".
file(STRINGS ${SPEC} lines)
set(arrays "")
set(entries "")
set(index 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([0-9]+) ([0-9]+) (.+)$")
    message(FATAL_ERROR "bad resource line: ${line}")
  endif()
  set(type ${CMAKE_MATCH_1})
  set(id ${CMAKE_MATCH_2})
  set(file ${CMAKE_MATCH_3})
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hex_length)
  if(type EQUAL 2 AND NOT hex MATCHES "^424d")
    message(FATAL_ERROR "${file} is not a BMP file")
  endif()
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 sixteen_bytes)
  string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "// ${file}\nconst BYTE kResource${index}[${size}] = {\n    ${bytes}};\n\n")
  string(APPEND entries "    {${type}, ${id}, kResource${index}, sizeof kResource${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from the module's resource files; not to be edited.
#include <marlin_resource_table.h>

namespace {

${arrays}const MarlinResourceEntry kEntries[] = {
${entries}};

}  // namespace

extern \"C\" DECLSPEC_IMPORT const MarlinResourceTable MarlinModuleResources = {
    MARLIN_RESOURCE_TABLE_VERSION, sizeof kEntries / sizeof kEntries[0], kEntries};
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
