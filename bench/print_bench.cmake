# print_bench: a 1024x768 screen print and a 20-page parameter list into the PDF file printer, headless,
# against the same picture written by cairo alone into a PDF page (a render of the same page into
# the renderer's frame shown beside it) and the list against the same rows as plain cairo text in
# a PDF; the GUI thread's longest gap
# while a job runs against the same loop without one, both paced as the program's main loop, and
# the job's peak added memory.
if(TARGET HalyardCorePrint AND TARGET HalyardCoreRender AND TARGET HalyardCoreRunner
   AND TARGET halyard_platform_gui)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PRINT_BENCH_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf)
  add_executable(print_bench ${CMAKE_CURRENT_LIST_DIR}/print_bench.cpp)
  target_include_directories(print_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(print_bench PRIVATE HalyardCorePrint HalyardCoreRender HalyardCoreRunner
                                            PkgConfig::PRINT_BENCH_CAIRO)
endif()
