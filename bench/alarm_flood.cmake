# alarm_flood: a communication thread toggles 1,000 alarm tags 10,000 times in 5 s while the
# GUI thread runs the alarm service over a full history, real region files and the event log.
if(TARGET HalyardCoreAlarmService)
  add_executable(alarm_flood ${CMAKE_CURRENT_LIST_DIR}/alarm_flood.cpp)
  target_include_directories(alarm_flood PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(alarm_flood PRIVATE HalyardCoreAlarmService)
endif()
