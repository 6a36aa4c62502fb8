# print_bench: a 1024x768 screen print and a 20-page parameter list into the PDF file printer, headless,
# against one render of the same page into the renderer's frame; the GUI thread's longest gap
# while a job runs against the same loop without one, and the job's peak added memory.
if(TARGET HalyardCorePrint AND TARGET HalyardCoreRender AND TARGET halyard_platform_gui)
  add_executable(print_bench ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp)
  target_link_libraries(print_bench PRIVATE HalyardCorePrint HalyardCoreRender)
endif()
