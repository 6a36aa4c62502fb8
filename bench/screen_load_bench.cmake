# screen_load_bench: a screen of 1000 items read from its file into a container with its
# controls, beside a reference run that only walks the same file's records; prints items per
# second of both and their ratio.
if(TARGET HalyardCoreItems AND TARGET mgftool-core)
  add_executable(screen_load_bench ${CMAKE_CURRENT_LIST_DIR}/screen_load_bench.cpp)
  target_include_directories(screen_load_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(screen_load_bench PRIVATE HalyardCoreItems mgftool-core)
  set_target_properties(screen_load_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
