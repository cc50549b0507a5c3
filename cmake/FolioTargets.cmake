# folio_library(NAME DIR <dir> [DEPS ...])
#   One static library from every .cpp under <dir> (recursively). Headers are included as
#   <Folder/Header.h> relative to the library's include root (Platform/ or Classes/).
set(FOLIO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# GCC 12 at -O2 reports overlapping copies inside std::string for plain `"x" + str` and `s = "/"`
# (a false positive of its own string inlining, gone in GCC 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND FOLIO_WARNINGS -Wno-restrict)
endif()
set(FOLIO_SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(folio_apply_flags target)
  target_compile_options(${target} PRIVATE ${FOLIO_WARNINGS})
endfunction()

if(FOLIO_SANITIZE)
  add_compile_options(${FOLIO_SANITIZERS})
  add_link_options(-fsanitize=address,undefined)
endif()

function(folio_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/Platform ${CMAKE_SOURCE_DIR}/Classes)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/Platform ${CMAKE_SOURCE_DIR}/Classes)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  folio_apply_flags(${name})
endfunction()

# folio_test(NAME DIR <dir> DEPS ...)
#   One GoogleTest executable from every *_test.cpp under <dir>; each test case is its own CTest test.
function(folio_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/sanitizer/SanitizerDefaults.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} folio_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  folio_apply_flags(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "FOLIO_RESOURCES=${CMAKE_SOURCE_DIR}/Resources"
      TIMEOUT 120)
endfunction()

# folio_bench(NAME SOURCES ... DEPS ...)
function(folio_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  folio_apply_flags(${name})
endfunction()

# Adds every immediate sub-folder of the current folder that has its own CMakeLists.txt,
# so each framework or app area owns its build file and nothing central lists them.
macro(folio_add_subdirs)
  file(GLOB _folio_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _folio_children)
  foreach(_child ${_folio_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
