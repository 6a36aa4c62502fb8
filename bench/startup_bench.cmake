# startup_bench: halyard started on a generated project of 10,000 tags on one Modbus TCP
# communication against the libmodbus test server: the time from the start to the end of the
# start-up, the start-up read's end and its requests.
if(TARGET halyard AND TARGET prjtool-core AND TARGET modbus_server)
  add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
  target_include_directories(startup_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/tests/runtime/project ${CMAKE_SOURCE_DIR}/tests/programs/launcher
    ${CMAKE_SOURCE_DIR}/comm/core/include
)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(STARTUP_BENCH_LIBMODBUS REQUIRED IMPORTED_TARGET libmodbus)
  target_link_libraries(startup_bench PRIVATE prjtool-core HalyardCoreUtil KC.Manager
    halyard_test_support
    PkgConfig::STARTUP_BENCH_LIBMODBUS)
  add_dependencies(startup_bench halyard modbus_server DRV.Modbus)
  target_compile_definitions(startup_bench PRIVATE
    HALYARD_PROGRAM="$<TARGET_FILE:halyard>"
    MODBUS_SERVER_PATH="${CMAKE_BINARY_DIR}/bin/modbus_server"
    PYMODBUS_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/peers/pymodbus_server/pymodbus_server.py"
    HALYARD_TEST_DRIVER_DIR="${CMAKE_BINARY_DIR}/lib")
endif()
