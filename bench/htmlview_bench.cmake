# htmlview_bench: the HTML viewer on a virtual display: the time from the screen's show to the
# viewer's first drawn picture of a local page against a page helper's own start to its first
# (blank) picture, side by side, and the pictures handed over while the page is idle.
if(TARGET halyard-htmlview AND TARGET HalyardCoreControls AND TARGET halyard_platform_gui)
  add_executable(htmlview_bench ${CMAKE_CURRENT_LIST_DIR}/htmlview_bench.cpp)
  target_include_directories(htmlview_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/tests/programs/launcher)
  target_link_libraries(htmlview_bench PRIVATE HalyardCoreControls HalyardCoreRender HalyardCoreApp
                                               halyard_test_support)
  add_dependencies(htmlview_bench halyard-htmlview)
  target_compile_definitions(htmlview_bench PRIVATE
    HTMLVIEW_PROGRAM="$<TARGET_FILE:halyard-htmlview>")
endif()
