# render_bench: the 1280x800 panel screen through the kit's wrapper and through the renderer's
# adaptor, full frames and a frame in which 20 value texts change, as ratios of one run.
if(TARGET HalyardCoreRender AND TARGET halyard_platform_gui)
  add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
  target_link_libraries(render_bench PRIVATE HalyardCoreRender)
endif()
