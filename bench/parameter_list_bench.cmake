# parameter_list_bench: Rebuild of 5,000 parameter entries in 20 groups, by id and by
# description, beside a stable sort of the same keys.
if(TARGET HalyardCoreControls)
  add_executable(parameter_list_bench ${CMAKE_CURRENT_LIST_DIR}/parameter_list_bench.cpp)
  target_include_directories(parameter_list_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(parameter_list_bench PRIVATE HalyardCoreControls)
  set_target_properties(parameter_list_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
