# folio_library(NAME DIR <dir> [DEPS ...])
#   One library from every .cpp under <dir> (recursively). Headers are included as
#   <Folder/Header.h> relative to the library's include root (Platform/ or Classes/).
set(FOLIO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# GCC 12 at -O2 reports overlapping copies inside std::string for plain `"x" + str` and `s = "/"`
# (a false positive of its own string inlining, gone in GCC 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND FOLIO_WARNINGS -Wno-restrict)
endif()
if(FOLIO_WERROR)
  list(APPEND FOLIO_WARNINGS -Werror)
endif()
set(FOLIO_SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# The kind of the project's libraries: static, or shared where FOLIO_SHARED asks for it.
if(FOLIO_SHARED)
  set(FOLIO_LIBRARY_KIND SHARED)
else()
  set(FOLIO_LIBRARY_KIND STATIC)
endif()

function(folio_apply_flags target)
  target_compile_options(${target} PRIVATE ${FOLIO_WARNINGS})
endfunction()

if(FOLIO_SANITIZE)
  add_compile_options(${FOLIO_SANITIZERS})
  add_link_options(-fsanitize=address,undefined)
endif()
# A fuzz build instruments every library for libFuzzer's coverage and the sanitizers, so a target
# explores the code it links (the data library, Foundation) and not only its own file.
if(FOLIO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Include roots. A Platform framework sees Platform/ only, so no framework can reach the app's code;
# the app's libraries (everything under Classes/) see Classes/ and Platform/. Executables, tests,
# benchmarks and fuzz targets get the roots of the libraries they link.
set(FOLIO_PLATFORM_ROOT ${CMAKE_SOURCE_DIR}/Platform)
set(FOLIO_CLASSES_ROOT ${CMAKE_SOURCE_DIR}/Classes)

# folio_library(NAME DIR <dir> [FILES <entry> ...] [WITHOUT <library> ...] DEPS ...)
#   One library (static, or shared with FOLIO_SHARED). Without FILES it is every source and header under <dir>; with FILES, only the
#   entries named (paths relative to <dir>: a folder means everything below it, a file name may be a
#   glob such as Main/Tools/RZSqliteTool.*). WITHOUT leaves out the files of libraries defined before
#   (the app library is Classes/ without the data library). DEPS are the libraries the code includes:
#   each one directly, none it does not use (cmake/check_layering.py checks both).
function(folio_library name)
  cmake_parse_arguments(ARG "" "DIR" "FILES;WITHOUT;DEPS" ${ARGN})
  set(files "")
  if(ARG_FILES)
    foreach(entry ${ARG_FILES})
      if(IS_DIRECTORY ${ARG_DIR}/${entry})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARG_DIR}/${entry}/*.cpp ${ARG_DIR}/${entry}/*.c ${ARG_DIR}/${entry}/*.h)
      else()
        file(GLOB found CONFIGURE_DEPENDS ${ARG_DIR}/${entry})
      endif()
      if(NOT found)
        message(FATAL_ERROR "folio_library(${name}): nothing matches ${entry} in ${ARG_DIR}")
      endif()
      list(APPEND files ${found})
    endforeach()
  else()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c ${ARG_DIR}/*.h)
  endif()
  foreach(other ${ARG_WITHOUT})
    get_property(taken GLOBAL PROPERTY FOLIO_FILES_${other})
    if(taken)
      list(REMOVE_ITEM files ${taken})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  set(srcs ${files})
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|c)$")

  cmake_path(IS_PREFIX FOLIO_PLATFORM_ROOT ${ARG_DIR} NORMALIZE in_platform)
  if(in_platform)
    set(roots ${FOLIO_PLATFORM_ROOT})
  else()
    set(roots ${FOLIO_CLASSES_ROOT} ${FOLIO_PLATFORM_ROOT})
  endif()

  set_property(GLOBAL APPEND PROPERTY FOLIO_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY FOLIO_FILES_${name} ${files})
  set_property(GLOBAL PROPERTY FOLIO_DEPS_${name} ${ARG_DEPS})
  set_property(GLOBAL PROPERTY FOLIO_ROOTS_${name} ${roots})
  set_property(GLOBAL PROPERTY FOLIO_LISTFILE_${name} ${CMAKE_CURRENT_LIST_FILE})

  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_include_directories(${name} INTERFACE ${roots})
    return()
  endif()
  add_library(${name} ${FOLIO_LIBRARY_KIND} ${srcs})
  target_include_directories(${name} PUBLIC ${roots})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  folio_apply_flags(${name})
endfunction()

# Writes what every folio_library declared (its files, include roots and dependencies) to
# <build>/folio_layering.txt, one "<library> <what> <value>" line each, for the layering check.
function(folio_write_layering)
  get_property(libraries GLOBAL PROPERTY FOLIO_LIBRARIES)
  set(text "")
  foreach(name ${libraries})
    get_property(listfile GLOBAL PROPERTY FOLIO_LISTFILE_${name})
    string(APPEND text "${name} listfile ${listfile}\n")
    foreach(what ROOTS DEPS FILES)
      string(TOLOWER ${what} key)
      get_property(values GLOBAL PROPERTY FOLIO_${what}_${name})
      foreach(v ${values})
        string(APPEND text "${name} ${key} ${v}\n")
      endforeach()
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/folio_layering.txt.new "${text}")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/folio_layering.txt.new ${CMAKE_BINARY_DIR}/folio_layering.txt ONLY_IF_DIFFERENT)
  file(REMOVE ${CMAKE_BINARY_DIR}/folio_layering.txt.new)
endfunction()

# folio_test(NAME DIR <dir> DEPS ... [SERIAL] [TIMEOUT seconds])
#   One GoogleTest executable from every *_test.cpp under <dir>; each test case is its own CTest test.
#   SERIAL runs its cases alone: they time real processes, signals or a screen's reaction to a tap,
#   which a machine busy with the rest of the suite can delay past their waits. TIMEOUT (120 s unless
#   given) is for cases that play the whole main job.
function(folio_test name)
  cmake_parse_arguments(ARG "SERIAL" "DIR;TIMEOUT" "DEPS" ${ARGN})
  set(serial "")
  if(ARG_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  set(timeout 120)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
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
      TIMEOUT ${timeout}
      ${serial})
endfunction()

# folio_bench(NAME SOURCES ... DEPS ...)
function(folio_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  folio_apply_flags(${name})
endfunction()

# Fuzz targets are made by folio_fuzz_target() in fuzz/CMakeLists.txt (a libFuzzer program in the
# fuzz preset, a corpus replay run by CTest otherwise).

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
