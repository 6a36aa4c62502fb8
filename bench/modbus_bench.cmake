# modbus_bench: DRV.Modbus against a plain libmodbus client on the libmodbus test server.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BENCH_LIBMODBUS IMPORTED_TARGET libmodbus)
endif()
if(BENCH_LIBMODBUS_FOUND AND TARGET DRV.Modbus AND TARGET modbus_server)
  add_executable(modbus_bench ${CMAKE_CURRENT_LIST_DIR}/modbus_bench.cpp)
  target_include_directories(modbus_bench PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/drivers/modbus/plugin)
  target_link_libraries(modbus_bench PRIVATE DRV.Modbus.Protocol KC.Manager
    PkgConfig::BENCH_LIBMODBUS Threads::Threads)
  add_dependencies(modbus_bench DRV.Modbus modbus_server)
  target_compile_definitions(modbus_bench PRIVATE
    MODBUS_SERVER_PATH="${CMAKE_BINARY_DIR}/bin/modbus_server"
    PYMODBUS_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/peers/pymodbus_server/pymodbus_server.py"
    MODBUS_BENCH_DEFAULT_DRIVER_DIR="${CMAKE_BINARY_DIR}/lib")
  set_target_properties(modbus_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
