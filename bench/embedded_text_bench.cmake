# embedded_text_bench: a screen of 500 value fields and 200 texts with embedded tag values written
# by the screen-file writer, shown by the root visualization and drawn headless by the OpenGL
# renderer while a fake communication changes 100 of its tags every 100 ms; prints the time from
# a change to the end of the frame that shows it and the frame times beside a full redraw.
if(TARGET HalyardCoreVisualization AND TARGET mgftool-core AND TARGET halyard_platform_gui)
  add_executable(embedded_text_bench ${CMAKE_CURRENT_LIST_DIR}/embedded_text_bench.cpp)
  target_include_directories(embedded_text_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(embedded_text_bench PRIVATE HalyardCoreVisualization mgftool-core)
  set_target_properties(embedded_text_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
