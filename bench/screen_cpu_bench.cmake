# screen_cpu_bench: halyard on the demo project on a virtual display, the CPU share and the frames
# per second of an idle screen, the start screen with its values changing and the trend screen.
if(TARGET halyard AND TARGET modbus_server AND TARGET demo_project AND TARGET halyard_test_support)
  add_library(halyard_frame_counter MODULE ${CMAKE_CURRENT_LIST_DIR}/frame_counter.c)
  target_link_libraries(halyard_frame_counter PRIVATE ${CMAKE_DL_LIBS})
  # Preloaded into an instrumented program: no sanitizer runtime of its own.
  target_compile_options(halyard_frame_counter PRIVATE -fno-sanitize=all)
  target_link_options(halyard_frame_counter PRIVATE -fno-sanitize=all)
  add_executable(screen_cpu_bench ${CMAKE_CURRENT_LIST_DIR}/screen_cpu_bench.cpp)
  target_include_directories(screen_cpu_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/tests/programs/launcher)
  target_link_libraries(screen_cpu_bench PRIVATE halyard_test_support)
  add_dependencies(screen_cpu_bench halyard DRV.Modbus modbus_server demo_project
    halyard_frame_counter)
  target_compile_definitions(screen_cpu_bench PRIVATE
    HALYARD_PROGRAM="$<TARGET_FILE:halyard>"
    MODBUS_SERVER_PATH="${CMAKE_BINARY_DIR}/bin/modbus_server"
    PYMODBUS_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/peers/pymodbus_server/pymodbus_server.py"
    HALYARD_TEST_DRIVER_DIR="${CMAKE_BINARY_DIR}/lib"
    HALYARD_DEMO_PROJECT="${CMAKE_BINARY_DIR}/examples/demo"
    HALYARD_FRAME_COUNTER="$<TARGET_FILE:halyard_frame_counter>"
    HALYARD_DISPLAY_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tools/startupcheck/lsan.supp")
endif()
