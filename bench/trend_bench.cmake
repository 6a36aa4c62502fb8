# trend_bench: 8 curves over 1 day and 30 days of 1 s samples on a 1280x800 plot, headless, with
# and without limit colouring: ms per frame and points drawn against points held.
if(TARGET HalyardCoreTrend AND TARGET halyard_platform_gui)
  add_executable(trend_bench ${CMAKE_CURRENT_LIST_DIR}/trend_bench.cpp)
  target_link_libraries(trend_bench PRIVATE HalyardCoreTrend)
endif()
