# graph_bench: the start-up resume of a continuous-saving file of 30 days of 1 s samples of 8
# tags, and the GUI thread's longest stall while a stop exports that file on the worker.
if(TARGET HalyardCoreGraphs)
  add_executable(graph_bench ${CMAKE_CURRENT_LIST_DIR}/graph_bench.cpp)
  target_link_libraries(graph_bench PRIVATE HalyardCoreGraphs)
  target_include_directories(graph_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
