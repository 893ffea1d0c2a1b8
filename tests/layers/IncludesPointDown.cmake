# Every target has the project root as an include folder, so a file could include a header of a
# layer above its own and still build (a header-only use links nothing). This check reads every
# #include "…" of the tree and fails for one that points up, and for a Qt header in a layer that
# must build without Qt. Run: cmake -DSOURCE_DIR=<root> -P IncludesPointDown.cmake
cmake_minimum_required(VERSION 3.25)

# What each folder may include (besides itself), and whether it may include Qt.
set(allowed_core "core")
set(allowed_system "system;core")
set(allowed_platform "platform;system;core")
set(allowed_forms "forms;platform;system;core")
set(allowed_app "app;forms;platform;system;core")
set(allowed_batch "batch;system;core")
set(allowed_tests/core "tests/core;core")
set(allowed_tests/support "tests/support;system;core")
set(allowed_tests/system "tests/system;tests/support;system;core")
set(allowed_tests/support/qt "tests/support/qt;tests/support;platform;system;core")
set(allowed_tests/platform "tests/platform;tests/support/qt;tests/support;platform;system;core")
set(allowed_tests/forms "tests/forms;tests/support/qt;tests/support;forms;platform;system;core")
set(allowed_tests/app "tests/app;tests/support/qt;tests/support;app;forms;platform;system;core")
# The batch tests check its report against what the windows would show (the Qt decoder).
set(allowed_tests/batch "tests/batch;tests/support/qt;tests/support;batch;platform;system;core")
set(qt_free core system batch tests/core tests/support tests/system)
# The folders an include can name, longest first so that tests/support/qt wins over tests/support.
set(layers tests/support/qt tests/support tests/core tests/system tests/platform tests/forms
           tests/app tests/batch core system platform forms app batch bench)

set(failures "")
foreach(folder core system platform forms app batch tests/core tests/support tests/system
               tests/support/qt tests/platform tests/forms tests/app tests/batch)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  list(FIND qt_free "${folder}" qt_free_index)
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(NOT header MATCHES "/")
          continue() # a generated header (ui_…) or one beside the file
        endif()
        set(layer "")
        foreach(candidate IN LISTS layers)
          string(LENGTH "${candidate}/" length)
          string(SUBSTRING "${header}" 0 ${length} start)
          if(start STREQUAL "${candidate}/")
            set(layer "${candidate}")
            break()
          endif()
        endforeach()
        if(layer STREQUAL "")
          continue()
        endif()
        list(FIND allowed_${folder} "${layer}" index)
        if(index EQUAL -1)
          string(APPEND failures "  ${shown}: ${header} (${layer} is above ${folder})\n")
        endif()
      elseif(qt_free_index GREATER -1 AND line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*|qt[a-z]*/[^>]*)>")
        string(APPEND failures "  ${shown}: <${CMAKE_MATCH_1}> (${folder} builds without Qt)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes that point up a layer:\n${failures}")
endif()
