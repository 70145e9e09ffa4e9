# vave_add_test(<name> SOURCES <files...> LIBS <targets...> [DATABASE] [LABELS <labels...>])
#
# One test executable per logic unit or screen.  A DATABASE test is registered
# twice: <name>_sqlite (label "sqlite") and <name>_postgresql (label
# "postgresql").  The executable learns its engine from VAVE_TEST_DB; the
# PostgreSQL variant reads the server from VAVE_TEST_PG at run time and exits
# with 77 (skipped) when no server was given, unless VAVE_REQUIRE_PG is set.
function(vave_add_test name)
  cmake_parse_arguments(T "DATABASE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  if(T_DATABASE)
    foreach(engine sqlite postgresql)
      add_test(NAME ${name}_${engine} COMMAND ${name})
      set_tests_properties(${name}_${engine} PROPERTIES
        LABELS "${engine};${T_LABELS}"
        ENVIRONMENT "${env};VAVE_TEST_DB=${engine}"
        SKIP_RETURN_CODE 77)
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    if(T_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt.
function(vave_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Every form file stays as the form editor writes it (one element per line),
# so that its changes can be reviewed.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  file(GLOB_RECURSE VAVE_FORM_FILES ${PROJECT_SOURCE_DIR}/*/*.ui ${PROJECT_SOURCE_DIR}/*/ui/*.ui)
  list(FILTER VAVE_FORM_FILES EXCLUDE REGEX "/build[^/]*/")
  list(REMOVE_DUPLICATES VAVE_FORM_FILES)
  add_test(NAME form_files_formatted
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/format-ui --check ${VAVE_FORM_FILES})
endif()

# The floors of the house, read from the includes.
if(Python3_FOUND)
  add_test(NAME layout_floors COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-layout ${PROJECT_SOURCE_DIR})
endif()
