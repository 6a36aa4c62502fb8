# alarm_history_bench: appends to a full history against appends to an empty one, and the load
# of a full ring.
if(TARGET HalyardCoreAlarms)
  add_executable(alarm_history_bench ${CMAKE_CURRENT_LIST_DIR}/alarm_history_bench.cpp)
  target_include_directories(alarm_history_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(alarm_history_bench PRIVATE HalyardCoreAlarms)
endif()
