# alarm_exchange_bench: the daemon's whole-history push of 10,000 records applied in ten
# web-server peers over the real link, against the same records applied in one process.
if(TARGET HalyardCoreAlarmService)
  add_executable(alarm_exchange_bench ${CMAKE_CURRENT_LIST_DIR}/alarm_exchange_bench.cpp)
  target_link_libraries(alarm_exchange_bench PRIVATE HalyardCoreAlarmService)
endif()
