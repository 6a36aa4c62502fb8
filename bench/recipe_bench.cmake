# recipe_bench: a recipe of 10,000 entries x 50 columns: one entry saved, one loaded into 50 tags
# through DRV.Modbus to the libmodbus test server, the conversion after an inserted column; each
# beside a reference run of the same size.
if(TARGET HalyardCoreRecipes AND TARGET recipegen-core AND TARGET DRV.Modbus AND
   TARGET modbus_server)
  add_executable(recipe_bench ${CMAKE_CURRENT_LIST_DIR}/recipe_bench.cpp)
  target_include_directories(recipe_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/comm/core/include)
  target_link_libraries(recipe_bench PRIVATE HalyardCoreRecipes HalyardCoreProjectReader
    recipegen-core prjtool-core KC.Manager KC.Core)
  add_dependencies(recipe_bench DRV.Modbus modbus_server)
  target_compile_definitions(recipe_bench PRIVATE
    MODBUS_SERVER_PATH="${CMAKE_BINARY_DIR}/bin/modbus_server"
    PYMODBUS_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/peers/pymodbus_server/pymodbus_server.py"
    RECIPE_BENCH_DRIVER_DIR="${CMAKE_BINARY_DIR}/lib")
  set_target_properties(recipe_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
