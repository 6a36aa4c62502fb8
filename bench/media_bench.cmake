# media_bench: a 1280 x 720, 30 fps MJPEG clip playing in a video control on a redrawing screen,
# against the same screen without it: GUI frame time, pictures shown against the clip's rate and
# texture uploads per shown picture.
if(TARGET HalyardCoreMedia AND TARGET halyard_platform_gui)
  add_executable(media_bench ${CMAKE_CURRENT_LIST_DIR}/media_bench.cpp)
  target_link_libraries(media_bench PRIVATE HalyardCoreMedia HalyardCoreRender halyard_test_support)
  target_include_directories(media_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MEDIA_BENCH_GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0)
  target_link_libraries(media_bench PRIVATE PkgConfig::MEDIA_BENCH_GSTREAMER)
endif()
