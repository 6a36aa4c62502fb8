# resource_bench: 200 screens of 100 items each, written by the screen-file writer, loaded into the
# resource manager's cache; prints the memory they hold and the time to load one beside reading
# its bytes.
if(TARGET HalyardCoreResources AND TARGET mgftool-core)
  add_executable(resource_bench ${CMAKE_CURRENT_LIST_DIR}/resource_bench.cpp)
  target_include_directories(resource_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(resource_bench PRIVATE HalyardCoreResources mgftool-core)
  set_target_properties(resource_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
