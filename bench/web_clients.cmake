# web_clients: 50 browsers of ours (libwebsockets) against halyard as web daemon on the demo
# project with the libmodbus test server: spawn to first frame, the web-server processes' memory,
# frame rates with all clients against one, the relay's round trip and the daemon's CPU share,
# each beside its reference. web_clients_bare is the memory reference: the runtime's libraries
# loaded, nothing run.
if(TARGET halyard AND TARGET modbus_server AND TARGET demo_project AND TARGET prjtool-core
   AND TARGET HalyardCoreWebServer AND TARGET fake_hws)
  find_package(PkgConfig REQUIRED)
  find_package(OpenSSL REQUIRED)
  pkg_check_modules(LIBWEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
  add_executable(web_clients_bare ${CMAKE_CURRENT_LIST_DIR}/web_clients_bare.cpp)
  target_link_libraries(web_clients_bare PRIVATE Halyard.Core ${CMAKE_DL_LIBS})
  add_executable(web_clients ${CMAKE_CURRENT_LIST_DIR}/web_clients.cpp)
  target_include_directories(web_clients PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/tests/programs/launcher)
  target_link_libraries(web_clients PRIVATE HalyardCoreWebServer halyard_test_support prjtool-core
    PkgConfig::LIBWEBSOCKETS OpenSSL::SSL OpenSSL::Crypto)
  add_dependencies(web_clients halyard DRV.Modbus modbus_server demo_project fake_hws
    web_clients_bare)
  target_compile_definitions(web_clients PRIVATE
    HALYARD_PROGRAM="$<TARGET_FILE:halyard>"
    MODBUS_SERVER_PATH="${CMAKE_BINARY_DIR}/bin/modbus_server"
    PYMODBUS_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/peers/pymodbus_server/pymodbus_server.py"
    HALYARD_TEST_DRIVER_DIR="${CMAKE_BINARY_DIR}/lib"
    HALYARD_DEMO_PROJECT="${CMAKE_BINARY_DIR}/examples/demo"
    HALYARD_DEMO_SOURCE="${CMAKE_SOURCE_DIR}/examples/demo"
    FAKE_HWS_PATH="${CMAKE_BINARY_DIR}/bin/fake_hws"
    WEB_CLIENTS_BARE="$<TARGET_FILE:web_clients_bare>")
endif()
