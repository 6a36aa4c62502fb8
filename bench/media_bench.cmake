# media_bench: a 1280 x 720, 30 fps MJPEG clip playing in a video control on a redrawing screen,
# against the same screen without it: GUI frame time, pictures shown against the clip's rate and
# texture uploads per shown picture; then four webcam controls on 30 fps streams of the test camera
# against the same screen without them: the GUI thread's longest gap and pictures shown against
# pictures asked for.
if(TARGET HalyardCoreMedia AND TARGET halyard_platform_gui)
  add_executable(media_bench ${CMAKE_CURRENT_LIST_DIR}/media_bench.cpp)
  target_link_libraries(media_bench PRIVATE HalyardCoreMedia HalyardCoreRender halyard_test_support)
  target_include_directories(media_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MEDIA_BENCH_GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0)
  target_link_libraries(media_bench PRIVATE PkgConfig::MEDIA_BENCH_GSTREAMER)
  # The test camera of the webcam part.
  target_compile_definitions(media_bench PRIVATE
    WEBCAM_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/peers/webcam_server/webcam_server.py")
endif()
