# alarm_list_bench: 10,000 alarms inserted into the alarm list's rows with the priority order on,
# against appending them without it, side by side in one run.
if(TARGET HalyardCoreControls)
  add_executable(alarm_list_bench ${CMAKE_CURRENT_LIST_DIR}/alarm_list_bench.cpp)
  target_link_libraries(alarm_list_bench PRIVATE HalyardCoreControls)
endif()
