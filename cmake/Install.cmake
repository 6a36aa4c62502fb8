# `cmake --install <build> --prefix <dir>`: a tree that runs on a panel PC.
#   bin/            halyard, halyard-htmlview, relaunchwarden and the tools for people
#   lib/halyard/    the shared libraries and the driver plug-ins (the runtime's driver folder)
#   share/halyard/  the demo project (with its web client)
# Nothing of the tests, benchmarks or fuzz targets is installed.
include_guard(GLOBAL)

set(HALYARD_INSTALL_LIBDIR lib/halyard)

# The programs: the runtime, its helpers and the tools an integrator uses on a panel (the dumpers
# and checkers of project, screen, recipe, user, graph and alarm files, and the fixture writers
# that make such files from a description). Test aids (kitdemo, startupcheck, wmclose, kcconnect)
# stay in the build tree.
set(_halyard_programs
    halyard halyard-htmlview relaunchwarden
    prjgen prjdump mgfgen mgfdump recipegen recipetool userfile scriptasm scriptdump
    commini-tool graphfile alarmring nvmtool eventlog valfmt sftable kcprobe)
foreach(_program IN LISTS _halyard_programs)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION bin)
  endif()
endforeach()

# Every shared library and plug-in built outside tests/, bench/ and fuzz/.
function(_halyard_collect_libraries dir out)
  set(_found "")
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
      list(APPEND _found ${_target})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    file(RELATIVE_PATH _relative ${CMAKE_SOURCE_DIR} ${_subdir})
    if(_relative MATCHES "^(tests|bench|fuzz)(/|$)")
      continue()
    endif()
    _halyard_collect_libraries(${_subdir} _below)
    list(APPEND _found ${_below})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
_halyard_collect_libraries(${CMAKE_SOURCE_DIR} _halyard_libraries)
install(TARGETS ${_halyard_libraries}
        LIBRARY DESTINATION ${HALYARD_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${HALYARD_INSTALL_LIBDIR})

if(TARGET demo_project)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/examples/demo DESTINATION share/halyard)
endif()
