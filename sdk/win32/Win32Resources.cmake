# Resources compiled into a module, the counterpart of a Windows resource script off Windows.
#
# marlin_add_resources(<target> BITMAP <id> <file.bmp> [BITMAP <id> <file.bmp>]...)
#
# Generates a source with each file's bytes and the module's resource table (the exported
# MarlinModuleResources, marlin_resource_table.h), and adds it to <target>. The table must end
# up in the module that LoadBitmapA is given the handle of: call this on that module, or on a
# static library that the module links whole. One call per target.
function(marlin_add_resources target)
  set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cmake)
  get_target_property(already ${target} MARLIN_HAS_RESOURCES)
  if(already)
    message(FATAL_ERROR "marlin_add_resources: ${target} has its resource table already")
  endif()
  set(args ${ARGN})
  list(LENGTH args count)
  math(EXPR remainder "${count} % 3")
  if(count EQUAL 0 OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "marlin_add_resources: expected BITMAP <id> <file> triples")
  endif()
  set(spec "")
  set(files "")
  while(args)
    list(POP_FRONT args type id file)
    if(NOT type STREQUAL "BITMAP")
      message(FATAL_ERROR "marlin_add_resources: unsupported resource type ${type}")
    endif()
    if(NOT id MATCHES "^[0-9]+$" OR id LESS 1 OR id GREATER 65535)
      message(FATAL_ERROR "marlin_add_resources: resource id ${id} is not a number from 1 to 65535")
    endif()
    get_filename_component(file ${file} ABSOLUTE)
    string(APPEND spec "2 ${id} ${file}\n")  # 2 is RT_BITMAP
    list(APPEND files ${file})
  endwhile()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  file(WRITE ${dir}/resources.txt "${spec}")
  add_custom_command(
    OUTPUT ${dir}/resources.cpp
    COMMAND ${CMAKE_COMMAND} -DSPEC=${dir}/resources.txt -DOUTPUT=${dir}/resources.cpp
            -P ${generator}
    DEPENDS ${files} ${dir}/resources.txt ${generator}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/resources.cpp)
  set_source_files_properties(${dir}/resources.cpp PROPERTIES
    INCLUDE_DIRECTORIES ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set_target_properties(${target} PROPERTIES MARLIN_HAS_RESOURCES ON)
endfunction()
