# Every target has the project root as include folder, so a file could include a header of a
# layer above its own and still build (a header-only use links nothing). This check follows every
# #include of the tree to the file it names, the way the compiler finds it, and fails for one
# that lies in a layer above the including file's, and for a Qt header in a layer that must
# build without Qt. Run: cmake -DSOURCE_DIR=<root> -P IncludesPointDown.cmake
#
# An include is judged by the file it names, not by how it is written: "../forms/X.h" from
# core/ names forms/X.h just as "forms/X.h" does. A quoted include is looked for beside the
# including file first, then under the project root; an include in angle brackets under the
# project root only. One that names no file of the tree (a generated ui_ header, a library's
# header) is judged by the path it spells: against the including file's folder when it starts
# with "./" or "../", else against the root; a path that then lies in no layer is passed over.
cmake_minimum_required(VERSION 3.25)

# What each folder may include (besides itself), and whether it may include Qt.
set(allowed_core "core")
set(allowed_system "system;core")
set(allowed_machine "machine;system;core")
set(allowed_platform "platform;system;core")
set(allowed_forms "forms;platform;machine;system;core")
set(allowed_app "app;forms;platform;machine;system;core")
set(allowed_batch "batch;machine;system;core")
set(allowed_tests/core "tests/core;core")
set(allowed_tests/support "tests/support;system;core")
set(allowed_tests/system "tests/system;tests/support;system;core")
set(allowed_tests/machine "tests/machine;tests/support;machine;system;core")
set(allowed_tests/support/qt "tests/support/qt;tests/support;platform;system;core")
set(allowed_tests/platform "tests/platform;tests/support/qt;tests/support;platform;system;core")
set(allowed_tests/forms "tests/forms;tests/support/qt;tests/support;forms;platform;machine;system;core")
set(allowed_tests/app "tests/app;tests/support/qt;tests/support;app;forms;platform;machine;system;core")
set(allowed_tests/batch "tests/batch;tests/support;batch;machine;system;core")
# The batch tests that take Qt's JSON and QProcess as the reference: Qt Core, and nothing of the
# layers above the batch.
set(allowed_tests/batch/qt "tests/batch/qt;tests/batch;tests/support;batch;machine;system;core")
set(qt_free core system machine batch tests/core tests/support tests/system tests/machine tests/batch)
# The folders a file can lie in, longest first so that tests/support/qt wins over tests/support.
set(layers tests/support/qt tests/batch/qt tests/support tests/core tests/system tests/machine
           tests/platform tests/forms tests/app tests/batch core system machine platform forms app batch
           bench)

# The layer that holds the file at the absolute path `file`, or "" when none does.
function(layer_of file out)
  set(${out} "" PARENT_SCOPE)
  cmake_path(IS_PREFIX SOURCE_DIR "${file}" NORMALIZE inside)
  if(NOT inside)
    return()
  endif()
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
  foreach(candidate IN LISTS layers)
    string(LENGTH "${candidate}/" length)
    string(SUBSTRING "${relative}" 0 ${length} start)
    if(start STREQUAL "${candidate}/")
      set(${out} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The absolute path of the file an include names (see above).
function(included_file header source quoted out)
  cmake_path(GET source PARENT_PATH folder)
  cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE beside)
  cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY "${SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE rooted)
  if(quoted AND EXISTS "${beside}" AND NOT IS_DIRECTORY "${beside}")
    set(${out} "${beside}" PARENT_SCOPE)
  elseif(EXISTS "${rooted}" AND NOT IS_DIRECTORY "${rooted}")
    set(${out} "${rooted}" PARENT_SCOPE)
  elseif(quoted AND header MATCHES "^\\.\\.?/")
    set(${out} "${beside}" PARENT_SCOPE)
  else()
    set(${out} "${rooted}" PARENT_SCOPE)
  endif()
endfunction()

cmake_path(SET SOURCE_DIR NORMALIZE "${SOURCE_DIR}")
string(REGEX REPLACE "(.)/$" "\\1" SOURCE_DIR "${SOURCE_DIR}")
set(failures "")
foreach(folder core system machine platform forms app batch tests/core tests/support tests/system
               tests/machine tests/support/qt tests/platform tests/forms tests/app tests/batch tests/batch/qt)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  list(FIND qt_free "${folder}" qt_free_index)
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        set(quoted TRUE)
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        set(quoted FALSE)
        if(qt_free_index GREATER -1 AND header MATCHES "^(Q[A-Za-z]*|qt[a-z]*/.*)$")
          string(APPEND failures "  ${shown}: <${header}> (${folder} builds without Qt)\n")
          continue()
        endif()
      else()
        continue()
      endif()
      included_file("${header}" "${source}" ${quoted} named)
      layer_of("${named}" layer)
      if(layer STREQUAL "")
        continue()
      endif()
      list(FIND allowed_${folder} "${layer}" index)
      if(index EQUAL -1)
        file(RELATIVE_PATH named_shown "${SOURCE_DIR}" "${named}")
        if(named_shown STREQUAL header)
          string(APPEND failures "  ${shown}: ${header} (${layer} is above ${folder})\n")
        else()
          string(APPEND failures
                 "  ${shown}: ${header}, which is ${named_shown} (${layer} is above ${folder})\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that point up a layer:\n${failures}")
endif()
