# h2h_bench: a synchronous call over the link against a plain TCP ping-pong with the same thread
# hand-overs, the heap use of marshalling, and a call that times out.
if(TARGET HalyardCoreH2H AND TARGET h2h_peer)
  add_executable(h2h_bench ${CMAKE_CURRENT_LIST_DIR}/h2h_bench.cpp)
  target_link_libraries(h2h_bench PRIVATE HalyardCoreH2H)
  target_include_directories(h2h_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(h2h_bench PRIVATE H2H_PEER_PATH="${CMAKE_BINARY_DIR}/bin/h2h_peer")
  add_dependencies(h2h_bench h2h_peer)
endif()
