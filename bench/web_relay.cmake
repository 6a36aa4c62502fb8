# web_relay: the web server's relay of a 4 KiB frame (browser -> daemon -> web-server process and
# back) against a direct loopback WebSocket echo over the same TLS, and the time from a browser's
# WebSocket to the first frame of its process against a plain spawn of the same program.
if(TARGET HalyardCoreWebServer AND TARGET fake_hws)
  find_package(PkgConfig REQUIRED)
  find_package(OpenSSL REQUIRED)
  pkg_check_modules(LIBWEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
  add_executable(web_relay ${CMAKE_CURRENT_LIST_DIR}/web_relay.cpp)
  target_include_directories(web_relay PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(web_relay PRIVATE HalyardCoreWebServer halyard_test_support
                        PkgConfig::LIBWEBSOCKETS OpenSSL::SSL OpenSSL::Crypto)
  target_compile_definitions(web_relay PRIVATE FAKE_HWS_PATH="${CMAKE_BINARY_DIR}/bin/fake_hws")
  add_dependencies(web_relay fake_hws)
endif()
