# Shared build helpers. Every target of the project goes through these so that
# warnings and sanitizer flags stay the same everywhere.

# Debug info is compressed in objects and binaries, so that a full build with
# the sanitizer build beside it stays a few gigabytes on disk.
add_compile_options(-gz)
add_link_options(-gz)

add_library(vestro_warnings INTERFACE)
target_compile_options(vestro_warnings INTERFACE
  -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor
  -Wno-missing-field-initializers)
if(VESTRO_WERROR)
  target_compile_options(vestro_warnings INTERFACE -Werror)
endif()

# vestro_library(NAME SOURCES... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(vestro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE vestro_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# vestro_executable(NAME SOURCES... [LIBS ...])
function(vestro_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE vestro_warnings ${ARG_LIBS})
  # What --version prints.
  target_compile_definitions(${name} PRIVATE VESTRO_VERSION="${PROJECT_VERSION}")
endfunction()

# vestro_test(NAME SOURCES... [LIBS ...] [LABELS ...])
# One GoogleTest binary; its cases are registered with CTest one by one.
function(vestro_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE vestro_warnings ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE VESTRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VESTRO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# vestro_bench(NAME SOURCES... [LIBS ...])
# vestro_bench(NAME SOURCES... [LIBS ...] [SMOKE_FILTER regex])
# Besides the benchmark, a CTest case runs each of its rows once (or the rows the filter picks, for
# a benchmark too long for that), so a benchmark that no longer runs is noticed; no time is checked.
function(vestro_bench name)
  cmake_parse_arguments(ARG "" "SMOKE_FILTER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE vestro_warnings ${ARG_LIBS} benchmark::benchmark)
  set(filter "")
  if(ARG_SMOKE_FILTER)
    set(filter "--benchmark_filter=${ARG_SMOKE_FILTER}")
  endif()
  add_test(NAME ${name}.runs COMMAND ${name} --benchmark_min_time=0.0001 ${filter})
  set_tests_properties(${name}.runs PROPERTIES LABELS bench TIMEOUT 120)
endfunction()

# VESTRO_ONLY: a list of folder prefixes (relative to the source root) to build, for working on
# one part while others are half-written; empty builds everything.
set(VESTRO_ONLY "" CACHE STRING "Build only folders under these prefixes (empty: all)")

function(vestro_wanted dir out)
  if(NOT VESTRO_ONLY)
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  foreach(prefix IN LISTS VESTRO_ONLY)
    string(FIND "${rel}/" "${prefix}/" pos)
    string(FIND "${prefix}/" "${rel}/" back)
    if(pos EQUAL 0 OR back EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Adds the folders under the current one whose CMakeLists.txt matches the glob, in name order,
# skipping those VESTRO_ONLY leaves out and any named after EXCEPT.
function(vestro_add_globbed mode pattern)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(${mode} lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    vestro_wanted(${CMAKE_CURRENT_SOURCE_DIR}/${dir} ok)
    if(ok AND NOT dir IN_LIST ARG_EXCEPT)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Every immediate sub-folder with a CMakeLists.txt.
function(vestro_add_subfolders)
  vestro_add_globbed(GLOB "*/CMakeLists.txt" ${ARGN})
endfunction()

# Every folder below with a CMakeLists.txt (tests and benchmarks mirror the sources this way).
function(vestro_add_leaf_folders)
  vestro_add_globbed(GLOB_RECURSE "*/CMakeLists.txt" ${ARGN})
endfunction()
