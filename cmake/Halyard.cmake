# Build settings shared by every target: warnings, sanitizers, ccache, export headers and tests.
include_guard(GLOBAL)
include(GenerateExportHeader)

option(HALYARD_WERROR "Treat warnings as errors" OFF)
set(HALYARD_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined or thread)")
set(HALYARD_TEST_OPTIMIZE "" CACHE STRING
    "Optimisation flag for the test suites' own sources (tests/), after the build type's")

find_program(HALYARD_CCACHE ccache)
if(HALYARD_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${HALYARD_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${HALYARD_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wpedantic)
if(HALYARD_WERROR)
  add_compile_options(-Werror)
endif()

if(HALYARD_SANITIZE)
  list(JOIN HALYARD_SANITIZE "," _halyard_san)
  add_compile_options(-fsanitize=${_halyard_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_halyard_san})
endif()

# A full build compiles about 1,400 objects and links a hundred and fifty test programs; with the
# debug information compressed in both, and archives that only point at their objects, it takes
# well under half the disk (a CI machine's disk is shared and was once filled). zlib, not zstd:
# the sanitizers' own symbolizer in gcc 12 reads no zstd sections and would print stack traces
# without names.
add_compile_options(-gz=zlib)
add_link_options(LINKER:--compress-debug-sections=zlib)
foreach(_lang C CXX)
  set(CMAKE_${_lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${_lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
# lld links a sanitized test program with less than half of GNU ld's processor time (it
# compresses the debug information on several threads); GNU ld where lld is not installed.
find_program(HALYARD_LLD ld.lld)
if(HALYARD_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(HALYARD_EXPORT_DIR ${CMAKE_BINARY_DIR}/exports)
set(HALYARD_TESTS_SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests)

# A package without which some targets, and the suites that use them, are left out. Left out with
# a warning on a developer's machine; under CI (the CI environment variable set, as for the
# suites) the configure fails, so that no suite goes missing from a green run.
function(halyard_optional_package found what)
  if(${found})
    return()
  endif()
  set(_ci "$ENV{CI}")
  if(NOT _ci STREQUAL "" AND NOT _ci STREQUAL "0" AND NOT _ci STREQUAL "false")
    message(FATAL_ERROR "${what} not found, and under CI nothing may be left out "
                        "(scripts/install-deps installs it)")
  endif()
  message(WARNING "${what} not found: ${ARGN} left out (scripts/install-deps installs it)")
endfunction()

# A shared library of the communication stack or the runtime: hidden symbols, one export macro
# (NAME_EXPORT, from <lower/export.h>), headers under include/.
function(halyard_shared_library target macro_base header_dir)
  add_library(${target} SHARED ${ARGN})
  generate_export_header(${target}
    BASE_NAME ${macro_base}
    EXPORT_FILE_NAME ${HALYARD_EXPORT_DIR}/${header_dir}/export.h)
  target_include_directories(${target} PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/include
    ${HALYARD_EXPORT_DIR})
endfunction()

# A GoogleTest executable whose cases become ctest tests with the given label.
#   halyard_test(name LABEL unit SOURCES a.cpp b.cpp LIBS x y)
function(halyard_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} halyard_test_support GTest::gmock_main)
  set(_props LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  if(T_ENVIRONMENT)
    list(APPEND _props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${_props}
    EXTRA_ARGS --gtest_color=no)
endfunction()

# The suites of one folder: *_test.cpp become <name> (label unit), *_peer_test.cpp become
# <name>_peer (label peer: a real peer on loopback or a pty), *_slow_test.cpp <name>_slow,
# *_gui_test.cpp <name>_gui (label gui: SDL's offscreen video driver, no display needed).
function(halyard_test_dir name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(_unit "")
  set(_peer "")
  set(_slow "")
  set(_gui "")
  foreach(f IN LISTS _all)
    if(f MATCHES "_gui_test\\.cpp$")
      list(APPEND _gui ${f})
    elseif(f MATCHES "_peer_test\\.cpp$")
      list(APPEND _peer ${f})
    elseif(f MATCHES "_slow_test\\.cpp$")
      list(APPEND _slow ${f})
    else()
      list(APPEND _unit ${f})
    endif()
  endforeach()
  if(_unit)
    halyard_test(${name} LABEL unit SOURCES ${_unit} LIBS ${T_LIBS})
  endif()
  if(_peer)
    halyard_test(${name}_peer LABEL peer SOURCES ${_peer} LIBS ${T_LIBS})
  endif()
  if(_slow)
    halyard_test(${name}_slow LABEL slow TIMEOUT 600 SOURCES ${_slow} LIBS ${T_LIBS})
  endif()
  if(_gui)
    halyard_test(${name}_gui LABEL gui SOURCES ${_gui} LIBS ${T_LIBS}
      ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
  endif()
endfunction()

# A library source that a target under dir (or below) compiles itself, outside tests/, gets the
# build type's optimisation back after HALYARD_TEST_OPTIMIZE: the suites' own code may run
# unoptimised, the code under test never.
function(halyard_keep_library_optimization dir)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _config)
  string(REGEX MATCH "-O[^ ]*" _optimize "${CMAKE_CXX_FLAGS_${_config}}")
  if(NOT _optimize)
    return()
  endif()
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS _targets)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(_sources ${target} SOURCES)
    foreach(source IN LISTS _sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE _path)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${_path}" NORMALIZE _in_tree)
      cmake_path(IS_PREFIX HALYARD_TESTS_SOURCE_DIR "${_path}" NORMALIZE _in_tests)
      if(_in_tree AND NOT _in_tests)
        set_property(SOURCE ${_path} TARGET_DIRECTORY ${target} APPEND PROPERTY
                     COMPILE_OPTIONS ${_optimize})
      endif()
    endforeach()
  endforeach()
  get_property(_children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS _children)
    halyard_keep_library_optimization(${child})
  endforeach()
endfunction()

# Adds every direct sub-folder that has a CMakeLists.txt, so that a new library or suite folder
# needs no edit of its parent.
function(halyard_add_subdirectories)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
