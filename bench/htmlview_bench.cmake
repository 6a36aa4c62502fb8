# htmlview_bench: the HTML viewer's page helper on a virtual display: the time from the start of
# a helper to the first picture of a local page against the helper's own start to its first
# (blank) picture, side by side, and the pictures sent while the page is idle.
if(TARGET halyard-htmlview AND TARGET HalyardCoreControls)
  add_executable(htmlview_bench ${CMAKE_CURRENT_LIST_DIR}/htmlview_bench.cpp)
  target_include_directories(htmlview_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/tests/programs/launcher)
  target_link_libraries(htmlview_bench PRIVATE HalyardCoreControls halyard_test_support)
  add_dependencies(htmlview_bench halyard-htmlview)
  target_compile_definitions(htmlview_bench PRIVATE
    HTMLVIEW_PROGRAM="$<TARGET_FILE:halyard-htmlview>")
endif()
