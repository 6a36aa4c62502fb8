# font_size_bench: one long text measured and drawn at growing font sizes against 24 pixels.
if(benchmark_FOUND AND TARGET HalyardKitGfx)
  add_executable(font_size_bench ${CMAKE_CURRENT_LIST_DIR}/font_size_bench.cpp)
  target_link_libraries(font_size_bench PRIVATE HalyardKitGfx benchmark::benchmark)
endif()
