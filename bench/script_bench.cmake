# script_bench: instructions per second of a loop script beside a plain loop doing the same
# work, and a cyclic pass of 20 scripts of 200 instructions against the 100 ms cycle.
if(TARGET HalyardCoreScripts)
  add_executable(script_bench ${CMAKE_CURRENT_LIST_DIR}/script_bench.cpp)
  target_include_directories(script_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(script_bench PRIVATE HalyardCoreScripts)
  set_target_properties(script_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
