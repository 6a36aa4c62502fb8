# sf_bench: a call through the special-function registry (lookup among 328 ids, permission test,
# call) beside a direct call of the same function object.
if(benchmark_FOUND AND TARGET HalyardCoreSF)
  add_executable(sf_bench ${CMAKE_CURRENT_LIST_DIR}/sf_bench.cpp)
  target_link_libraries(sf_bench PRIVATE HalyardCoreSF benchmark::benchmark)
endif()
