# screen_change_bench: screen changes between two cached screens of 1000 items written by the
# screen-file writer, with their tag usage committed, with and without the first frame drawn
# headless, and changes to screens read from their files; prints the times beside a redraw of the
# shown screen.
if(TARGET HalyardCoreVisualization AND TARGET mgftool-core AND TARGET halyard_platform_gui)
  add_executable(screen_change_bench ${CMAKE_CURRENT_LIST_DIR}/screen_change_bench.cpp)
  target_include_directories(screen_change_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(screen_change_bench PRIVATE HalyardCoreVisualization mgftool-core)
  set_target_properties(screen_change_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
