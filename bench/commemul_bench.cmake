# commemul_bench: a priority read through the communication emulation (web side, link, daemon,
# DRV.Modbus) against the same read made by the daemon directly, on the libmodbus test server with
# a delay; then ten web sides at once against one alone.
if(TARGET HalyardCoreCommEmul AND TARGET DRV.Modbus AND TARGET modbus_server)
  add_executable(commemul_bench ${CMAKE_CURRENT_LIST_DIR}/commemul_bench.cpp)
  target_include_directories(commemul_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/tests/drivers/modbus/plugin)
  target_link_libraries(commemul_bench PRIVATE HalyardCoreCommEmul KC.Manager Threads::Threads)
  add_dependencies(commemul_bench DRV.Modbus modbus_server)
  target_compile_definitions(commemul_bench PRIVATE
    MODBUS_SERVER_PATH="${CMAKE_BINARY_DIR}/bin/modbus_server"
    PYMODBUS_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/peers/pymodbus_server/pymodbus_server.py"
    HALYARD_TEST_DRIVER_DIR="${CMAKE_BINARY_DIR}/lib")
  set_target_properties(commemul_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
